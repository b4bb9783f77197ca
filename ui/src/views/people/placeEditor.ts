// Where the person editor stands after a person is chosen, so that it is in sight.

const CLEAR_OF_TOP = 8;

/**
 * Beside the roster (its column laid out as flex), the editor moves down its column to the top of the
 * window, no lower than the roster reaches, so it stands next to the row just chosen far down a long
 * roster; near the top of the page it stays at the column's top. Below the roster (narrow windows) the
 * page scrolls to it when `scroll` is set. The editor is moved, not made sticky: a sticky or
 * self-scrolling editor is a layer of its own that makes every keystroke in it slower to reach the screen.
 */
export function placeEditor(card: HTMLElement, scroll: boolean): void {
  const column = card.parentElement;
  if (column === null) return;
  if (getComputedStyle(column).display !== "flex") {
    if (scroll) card.scrollIntoView?.({ block: "nearest" });
    return;
  }
  const offset = parseFloat(card.style.getPropertyValue("--editor-offset")) || 0;
  const naturalTop = card.getBoundingClientRect().top - offset;
  const roster = column.firstElementChild as HTMLElement | null;
  const lowest = Math.max(0, (roster?.offsetHeight ?? 0) - card.offsetHeight);
  const wanted = Math.min(Math.max(0, CLEAR_OF_TOP - naturalTop), lowest);
  card.style.setProperty("--editor-offset", `${Math.round(wanted)}px`);
}
