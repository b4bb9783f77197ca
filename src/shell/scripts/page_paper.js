// Read by the shell before the page's own Print: the paper of the last @page rule that gives a
// size (the page inserts one for the chosen paper after its style sheet, so the last one wins as
// in the cascade); empty when there is none.
() => {
  let paper = "";
  for (const sheet of document.styleSheets) {
    let rules = [];
    try { rules = sheet.cssRules; } catch (e) { continue; }
    for (const rule of rules) {
      const size = rule instanceof CSSPageRule && /(?:^|[{;\s])size\s*:\s*([^;}]*)/.exec(rule.cssText);
      if (size && size[1].trim()) paper = size[1].trim().split(/\s+/)[0];
    }
  }
  return paper;
}
