// Runs one of the shell's page scripts (src/shell/scripts) as the shell does: each file is one
// function expression, called with its arguments. Here the page's globals it reads (window,
// document, ...) are handed in by name, so a test can give each script world its own window.
import { readFileSync } from "node:fs";

export function runScript(file, globals, ...args) {
  const source = readFileSync(new URL(`../../src/shell/scripts/${file}`, import.meta.url), "utf8");
  const names = Object.keys(globals);
  const script = new Function(...names, `return (${source}\n);`)(...names.map((name) => globals[name]));
  return script(...args);
}

// A top-level window of one script world; `extra` adds properties such as webkit.
export function topWindow(extra = {}) {
  const window = Object.assign(new EventTarget(), extra);
  window.top = window;
  return window;
}

// A window of a frame inside the page.
export function frameWindow(extra = {}) {
  return Object.assign(new EventTarget(), { top: topWindow() }, extra);
}
