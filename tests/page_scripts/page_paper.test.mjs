// The script the shell evaluates before the page's own Print: which paper the page's @page rules ask for.
import { test } from "node:test";
import assert from "node:assert/strict";
import { runScript } from "./run_script.mjs";

class CSSPageRule {
  constructor(cssText) {
    this.cssText = cssText;
  }
}
const style = (cssText) => ({ cssText });
const sheet = (...cssRules) => ({ cssRules });
// A sheet of another origin, whose rules the page may not read.
const foreign = {
  get cssRules() {
    throw new Error("SecurityError");
  },
};

const paperOf = (...styleSheets) => runScript("page_paper.js", { document: { styleSheets }, CSSPageRule });

test("the paper is the first word of the last @page rule that gives a size", () => {
  const cases = [
    { what: "no sheets", sheets: [], paper: "" },
    { what: "no page rule", sheets: [sheet(style("body { size: legal; }"))], paper: "" },
    { what: "letter", sheets: [sheet(new CSSPageRule("@page { size: letter; margin: 0.2in; }"))], paper: "letter" },
    { what: "legal landscape", sheets: [sheet(new CSSPageRule("@page { size: legal landscape; }"))], paper: "legal" },
    { what: "no blanks", sheets: [sheet(new CSSPageRule("@page{size:legal}"))], paper: "legal" },
    { what: "a page rule without a size", sheets: [sheet(new CSSPageRule("@page { margin: 0; }"))], paper: "" },
    {
      what: "a later empty size keeps the earlier paper",
      sheets: [sheet(new CSSPageRule("@page { size: legal; }"), new CSSPageRule("@page { size: ; }"))],
      paper: "legal",
    },
    { what: "another property ending in size", sheets: [sheet(new CSSPageRule("@page { font-size: 12px; }"))], paper: "" },
    {
      what: "the page's own rule after the style sheet's",
      sheets: [sheet(new CSSPageRule("@page { size: letter; }")), sheet(new CSSPageRule("@page { size: legal; }"))],
      paper: "legal",
    },
    {
      what: "a later rule without a size keeps the earlier paper",
      sheets: [sheet(new CSSPageRule("@page { size: legal; }"), new CSSPageRule("@page { margin: 0; }"))],
      paper: "legal",
    },
    { what: "an unreadable sheet is passed over", sheets: [sheet(new CSSPageRule("@page { size: legal; }")), foreign], paper: "legal" },
  ];
  for (const c of cases) assert.equal(paperOf(...c.sheets), c.paper, c.what);
});
