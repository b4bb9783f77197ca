// The opener plugin's page script: which link clicks go to the opener instead of a new window.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { runScript, topWindow, frameWindow } from "./run_script.mjs";

// The schemes the shell hands the script, from the one list the build reads.
const { openableSchemes } = JSON.parse(readFileSync(new URL("../../config/product.json", import.meta.url), "utf8"));

// A click as the page's window sees it: the path from the clicked element up to the window.
class Click extends Event {
  constructor(path, fields = {}) {
    super("click", { cancelable: true });
    Object.assign(this, { button: 0, ctrlKey: false, shiftKey: false, metaKey: false, altKey: false }, fields);
    this.path = path;
  }
  composedPath() {
    return this.path;
  }
}

const link = (href, target = "_blank") => ({ nodeName: "A", href, target });

function openerPage(window = topWindow()) {
  const calls = [];
  window.__DOVANTA_IPC__ = {
    invoke(command, args) {
      calls.push([command, args]);
      return Promise.reject("The opener may not open this kind of address.");
    },
  };
  runScript("opener.js", { window }, openableSchemes);
  return { window, calls };
}

test("a new-window click on a web, mail or phone link goes to the opener, and no other", async () => {
  const span = { nodeName: "SPAN" };
  const cases = [
    { what: "https, _blank", path: [link("https://quenwick.example/downloads")], opened: "https://quenwick.example/downloads" },
    { what: "http, _blank", path: [link("http://example.org")], opened: "http://example.org/" },
    { what: "upper-case scheme", path: [link("HTTPS://Example.ORG/Path")], opened: "https://example.org/Path" },
    { what: "mailto", path: [link("mailto:planner@example.org")], opened: "mailto:planner@example.org" },
    { what: "tel", path: [link("tel:+15550100")], opened: "tel:+15550100" },
    { what: "element inside the link", path: [span, link("tel:+15550100"), { nodeName: "BODY" }], opened: "tel:+15550100" },
    { what: "Ctrl held", path: [link("https://example.org/", "")], fields: { ctrlKey: true }, opened: "https://example.org/" },
    { what: "Shift held", path: [link("https://example.org/", "")], fields: { shiftKey: true }, opened: "https://example.org/" },
    { what: "same window", path: [link("https://example.org/", "")] },
    { what: "named window", path: [link("https://example.org/", "help")] },
    { what: "file", path: [link("file:///etc/passwd")] },
    { what: "javascript", path: [link("javascript:alert(1)")] },
    { what: "data", path: [link("data:text/html,hi")] },
    { what: "ftp", path: [link("ftp://example.org/")] },
    { what: "a look-alike scheme", path: [link("https-x://example.org/")] },
    { what: "no address", path: [link("")] },
    { what: "not an address", path: [link("not a url")] },
    { what: "not a link", path: [span, { nodeName: "DIV", href: "https://example.org/", target: "_blank" }] },
    { what: "middle button", path: [link("https://example.org/")], fields: { button: 1 } },
    { what: "Meta held", path: [link("https://example.org/")], fields: { metaKey: true } },
    { what: "Alt held", path: [link("https://example.org/")], fields: { altKey: true } },
  ];
  for (const c of cases) {
    const { window, calls } = openerPage();
    const click = new Click(c.path, c.fields);
    window.dispatchEvent(click);
    assert.equal(click.defaultPrevented, c.opened !== undefined, c.what);
    assert.deepEqual(calls, c.opened ? [["plugin:opener|open_url", { url: c.opened }]] : [], c.what);
  }
  // A refused open leaves no unhandled rejection behind.
  await new Promise((resolve) => setImmediate(resolve));
});

test("a click the page has already handled stays the page's", () => {
  const { window, calls } = openerPage();
  // A listener of the page on the way up has prevented the default before the window sees it.
  const click = new Click([link("https://example.org/")]);
  click.preventDefault();
  window.dispatchEvent(click);
  assert.deepEqual(calls, []);
});

test("only the schemes the shell names are opened", () => {
  const window = topWindow();
  const calls = [];
  window.__DOVANTA_IPC__ = { invoke: (command, args) => (calls.push(args.url), Promise.resolve(null)) };
  runScript("opener.js", { window }, ["mailto"]);
  for (const href of ["https://example.org/", "tel:+15550100", "mailto:planner@example.org"]) {
    window.dispatchEvent(new Click([link(href)]));
  }
  assert.deepEqual(calls, ["mailto:planner@example.org"]);
});

test("without the bridge, or in a frame, clicks are left alone", () => {
  const bare = topWindow();
  runScript("opener.js", { window: bare }, openableSchemes);
  const { window: frame, calls } = openerPage(frameWindow());
  for (const window of [bare, frame]) {
    const click = new Click([link("https://example.org/")]);
    window.dispatchEvent(click);
    assert.equal(click.defaultPrevented, false);
  }
  assert.deepEqual(calls, []);
});
