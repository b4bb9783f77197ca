// Empty date boxes in the real program: WebKitGTK's own face of an empty date box is today's date in
// grey, which reads as a date that is set (a weekday rule's empty To as "ends today"). At rest an empty
// box shows no date, and where an empty date means an open end the box says so; a set date and a box
// being typed into show the date fields as usual.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { coloursIn, startWithDataset } from "../lib/app.mjs";
import { fixture } from "../lib/fixtures.mjs";
import { waitFor } from "../lib/webdriver.mjs";

let run;
before(async () => {
  const data = fixture("small");
  // A rule with neither start nor end: both of its date boxes are empty.
  data.weekdayRules = [{ id: 1, personId: 1, weekday: 3, kind: "always_off", shiftId: 1, effectiveFrom: "", effectiveTo: null }];
  run = await startWithDataset(data);
});
after(async () => {
  await run?.app.stop();
});

const PAGE = `
  function dateBox(label, scope = document) {
    const field = [...scope.querySelectorAll("label.field")].find((l) => l.firstChild.textContent === label);
    return field.querySelector("input[type=date]");
  }
  function nav(label) {
    [...document.querySelectorAll(".rail button.nav")].find((b) => b.textContent.startsWith(label)).click();
  }
  // Where the box draws its text: inside its border and padding.
  function textArea(input) {
    const box = input.getBoundingClientRect();
    const style = getComputedStyle(input);
    const left = parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    const top = parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop);
    const right = parseFloat(style.borderRightWidth) + parseFloat(style.paddingRight);
    const bottom = parseFloat(style.borderBottomWidth) + parseFloat(style.paddingBottom);
    return { x: box.left + left, y: box.top + top, width: box.width - left - right, height: box.height - top - bottom };
  }`;
const inPage = (body, args = []) => run.app.session.execute(`${PAGE}\n${body}`, args);

/** Waits until the box with that label draws nothing but its background (or, with `drawn`, something more). */
async function boxLooks(label, { drawn = false, scope = "document" } = {}) {
  const area = await inPage(
    `const input = dateBox(arguments[0], ${scope});
     input.scrollIntoView({ block: "center" });
     return textArea(input);`,
    [label],
  );
  return waitFor(
    () => {
      const colours = coloursIn(run.mainId, area);
      return (colours.length > 1) === drawn ? colours : null;
    },
    { what: `the ${label} box to look ${drawn ? "filled in" : "empty"} (${JSON.stringify(area)})` },
  );
}

describe("empty date boxes in the desktop program", () => {
  it("time off: empty Start and End show no date; a set date and a box being typed into show their fields", async () => {
    await inPage(`nav("Time off");`);
    await waitFor(() => inPage(`return !!dateBox("Start");`), { what: "the time-off form" });
    assert.deepEqual(await boxLooks("Start"), ["ffffff"]);
    assert.deepEqual(await boxLooks("End"), ["ffffff"]);
    assert.equal(await inPage(`return document.querySelector(".card .row + p.help").textContent;`), "Choose a start and an end date.");

    await inPage(`
      const input = dateBox("Start");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "2026-03-02");
      input.dispatchEvent(new Event("input", { bubbles: true }));
      dateBox("End").focus();`);
    await boxLooks("Start", { drawn: true });
    await boxLooks("End", { drawn: true });
    assert.equal(await inPage(`return document.querySelector(".card .row + p.help").textContent;`), "Choose an end date.");
    await inPage(`document.activeElement.blur();`);
    await boxLooks("End");
  });

  it("a weekday rule's empty From and To say No start and No end, without a date under them", async () => {
    await inPage(`nav("People");`);
    await waitFor(() => inPage(`return !!document.querySelector(".person-editor section:last-of-type .assignment-row");`), {
      what: "the person editor with the weekday rule",
    });
    const rule = `document.querySelector(".person-editor section:last-of-type .assignment-row")`;
    const said = await inPage(`
      const rule = ${rule};
      return ["From", "To"].map((label) => getComputedStyle(dateBox(label, rule).parentElement, "::after").content);`);
    assert.deepEqual(said.map((content) => content.replace(/^"|" \/ ""$|"$/g, "")), ["No start", "No end"]);
    // With the words hidden, nothing else is drawn in the boxes.
    await inPage(`
      const style = document.createElement("style");
      style.id = "words-hidden";
      style.textContent = ".date-box::after { visibility: hidden !important; }";
      document.head.append(style);`);
    try {
      assert.deepEqual(await boxLooks("From", { scope: rule }), ["ffffff"]);
      assert.deepEqual(await boxLooks("To", { scope: rule }), ["ffffff"]);
    } finally {
      await inPage(`document.getElementById("words-hidden").remove();`);
    }
  });
});
