// Window size and layout probes of the real program's page.
import { waitFor } from "./webdriver.mjs";

/** Resolves in the page after `n` animation frames, so what a change laid out has also been painted. */
export function afterFrames(session, n = 2) {
  return session.executeAsync(
    `const [n, done] = arguments;
     let left = n;
     const step = () => (--left <= 0 ? done(true) : requestAnimationFrame(step));
     requestAnimationFrame(step);`,
    [n],
  );
}

/** Makes the window width x height and waits until the page has that size and has painted it. */
export async function resizeWindow(session, width, height) {
  await session.setWindowRect({ width, height });
  await waitFor(
    async () => {
      const [w, h] = await session.execute("return [window.innerWidth, window.innerHeight]");
      return w === width && h === height;
    },
    { what: `the page at ${width} x ${height}` },
  );
  await afterFrames(session);
}

/**
 * How each week of the month grid fits its days: for every row, `overflow` is how far the lowest day's
 * content (its last line plus the cell's bottom padding and border) runs past the row's bottom (the next
 * row's top; the grid's bottom for the last row), and `slack` how much taller the row is than that
 * content needs (at least the cells' 124 px). Both are 0 when the row follows its content.
 */
export function monthRowFit(session) {
  return session.execute(`
    const cells = [...document.querySelectorAll(".month-grid > *")];
    const rows = [];
    for (let i = 0; i < cells.length; i += 7) {
      const week = cells.slice(i, i + 7);
      const top = week[0].getBoundingClientRect().top;
      const bottom = cells[i + 7] ? cells[i + 7].getBoundingClientRect().top : week[0].getBoundingClientRect().bottom;
      const needs = week.map((cell) => {
        const style = getComputedStyle(cell);
        const last = cell.lastElementChild;
        if (!last) return 0;
        return last.getBoundingClientRect().bottom - top + parseFloat(style.paddingBottom) + parseFloat(style.borderBottomWidth);
      });
      const content = Math.max(124, ...needs);
      rows.push({ row: i / 7, overflow: Math.round(Math.max(0, top + content - bottom)), slack: Math.round(Math.max(0, bottom - top - content)) });
    }
    return rows;`);
}
