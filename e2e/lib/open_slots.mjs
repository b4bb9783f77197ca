// A page script shared by the browser and desktop tests: filling an open slot as a planner does.

/**
 * Page script: fills the open slot titled `title` (the first one when null) with the first person the
 * picker offers, and resolves once Place has been clicked. The picker draws its people once pressed.
 */
export const PLACE_IN_PAGE = `
  async function placeInPage(title) {
    const tick = () => new Promise((r) => setTimeout(r, 0));
    const rows = [...document.querySelectorAll(".gap-row")];
    const row = title === null ? rows[0] : rows.find((r) => r.querySelector("strong").textContent === title);
    const select = row.querySelector("select");
    select.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
    while (select.options.length < 2) await tick();
    select.value = select.options[1].value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
    while (row.querySelector("button").disabled) await tick();
    const placed = { title: row.querySelector("strong").textContent, personId: select.value };
    row.querySelector("button").click();
    await tick();
    return placed;
  }`;
