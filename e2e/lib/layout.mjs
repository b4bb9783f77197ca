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

/**
 * In the page: the month's day columns as the planner sees them. `widths` are the first week's seven
 * cells; `misaligned` lists weekday names whose edges differ from their column's by more than the
 * grid's border; `hidden` is how far the grid runs past the month's own column sideways, `pageHidden`
 * how far the whole page scrolls sideways; `cut` lists the days (and blank cells, by their place) that
 * do not stand wholly between the window's left and right edges; `panel` says where the open-slots
 * panel stands, "beside" the grid or "below" it (else "over" it), and `panelCut` whether the window's
 * edges cut it. A plain function, for WebDriver and Playwright.
 */
export function dayColumnsInPage() {
  const grid = document.querySelector(".month-grid");
  const column = grid.parentElement;
  const panel = document.querySelector(".month-layout > .panel").getBoundingClientRect();
  const names = [...document.querySelectorAll(".dow-row > *")];
  const cells = [...grid.children];
  const edge = document.documentElement.clientWidth;
  const round = (n) => Math.round(n * 10) / 10;
  const misaligned = [];
  names.forEach((name, i) => {
    const a = name.getBoundingClientRect();
    const b = cells[i].getBoundingClientRect();
    // Within the grid's 1 px left border, which the weekday row does not have.
    if (Math.abs(a.left - b.left) > 1.5 || Math.abs(a.right - b.right) > 1.5)
      misaligned.push(`${name.textContent}: ${round(a.left)}-${round(a.right)} over ${round(b.left)}-${round(b.right)}`);
  });
  const outside = (box) => box.left < -0.5 || box.right > edge + 0.5;
  const cut = cells.flatMap((cell, i) => (outside(cell.getBoundingClientRect()) ? [cell.dataset.date ?? `blank cell ${i}`] : []));
  const box = grid.getBoundingClientRect();
  return {
    widths: cells.slice(0, 7).map((cell) => round(cell.getBoundingClientRect().width)),
    misaligned,
    hidden: column.scrollWidth - column.clientWidth,
    pageHidden: document.documentElement.scrollWidth - edge,
    cut,
    panel: panel.top >= box.bottom - 0.5 ? "below" : panel.left >= box.right - 0.5 ? "beside" : "over",
    panelCut: outside(panel),
  };
}

/**
 * In the page: the words of the elements that `selector` finds (each holding one text) that are broken
 * across lines although they fit on one line of their element. A word here runs up to a blank or
 * through a hyphen, the places where a line may break; its line boxes come from Range.getClientRects.
 * Returns [{text, word, width, room}] (empty when every break is between words or after a hyphen, or
 * inside a word wider than its element). A plain function, for WebDriver and Playwright.
 */
export function wordsBrokenInPage(selector) {
  const found = [];
  for (const element of document.querySelectorAll(selector)) {
    const text = element.firstChild;
    if (!text || text.nodeType !== Node.TEXT_NODE) continue;
    const style = getComputedStyle(element);
    const room = element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    for (const match of text.data.matchAll(/[^\s-]+-*|-+/g)) {
      const range = document.createRange();
      range.setStart(text, match.index);
      range.setEnd(text, match.index + match[0].length);
      const boxes = [...range.getClientRects()].filter((box) => box.width > 0);
      const tops = boxes.map((box) => box.top).sort((a, b) => a - b);
      const lines = tops.filter((top, i) => i === 0 || top - tops[i - 1] > 2).length;
      const width = boxes.reduce((sum, box) => sum + box.width, 0);
      if (lines > 1 && width <= room + 0.5)
        found.push({ text: text.data, word: match[0], width: Math.round(width), room: Math.round(room) });
    }
  }
  return found;
}

/** Runs a page function of this file in the real program's page through WebDriver. */
export function inPage(session, fn, ...args) {
  return session.execute(`return (${fn.toString()})(...arguments);`, args);
}

/**
 * In the page: every row of fields (".row" inside `scope`) whose one-line boxes (text, number, date
 * and choice boxes) are not all of one height and top edge, as [{boxes}] with each box's kind, height
 * and top; and `mixed`, how many rows hold a choice box beside another kind of box (so that a check
 * of an empty list says something). A plain function, for WebDriver and Playwright.
 */
export function unevenFieldRowsInPage(scope) {
  const uneven = [];
  let mixed = 0;
  for (const row of document.querySelectorAll(`${scope} .row`)) {
    // The boxes the planner sees (a box drawn fully transparent only serves another).
    const boxes = [...row.querySelectorAll(".field input:not([type=checkbox]), .field select")].filter(
      (box) => box.closest(".row") === row && getComputedStyle(box).opacity !== "0",
    );
    if (boxes.length < 2) continue;
    const kinds = new Set(boxes.map((box) => (box.tagName === "SELECT" ? "choice" : box.type)));
    if (kinds.has("choice") && kinds.size > 1) mixed += 1;
    const sizes = boxes.map((box) => box.getBoundingClientRect());
    const first = sizes[0];
    if (sizes.some((box) => Math.abs(box.height - first.height) > 0.5 || Math.abs(box.top - first.top) > 0.5))
      uneven.push({
        boxes: boxes.map((box, i) => `${box.tagName === "SELECT" ? "choice" : box.type} ${sizes[i].height} at ${Math.round(sizes[i].top)}`),
      });
  }
  return { uneven, mixed };
}

/**
 * In the page: what has the keyboard, as {at, inSight, ring}: `at` the element's tag and its text (a
 * field's label text), or "the page"; `inSight` whether it stands wholly in the window (a box taller
 * than the window: its top); `ring` whether it shows the keyboard's focus ring (:focus-visible). A plain
 * function, for WebDriver and Playwright.
 */
export function keyboardInPage() {
  const element = document.activeElement;
  if (!element || element === document.body) return { at: "the page", inSight: false, ring: false };
  const box = element.getBoundingClientRect();
  const bottom = Math.min(box.bottom, box.top + window.innerHeight);
  const inSight = box.top >= 0 && box.left >= 0 && bottom <= window.innerHeight && box.right <= window.innerWidth;
  const text = element.labels?.[0]?.firstChild?.textContent ?? element.getAttribute("aria-label") ?? element.textContent;
  return { at: `${element.tagName.toLowerCase()} ${text}`, inSight, ring: element.matches(":focus-visible") };
}
