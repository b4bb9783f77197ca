// Shared set-up of the browser-preview tests: the built page on a loopback server and a fresh Chromium.
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { repoRoot } from "../lib/fixtures.mjs";

export { fixture, repoRoot } from "../lib/fixtures.mjs";
export const distDir = process.env.DOVANTA_UI_DIST ?? join(repoRoot, "ui/dist");
const { chromium } = createRequire(join(repoRoot, "ui/package.json"))("playwright-core");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".json": "application/json",
};

/** Serves the built page on 127.0.0.1 at a free port. */
export async function startServer(root = distDir) {
  if (!existsSync(join(root, "index.html"))) throw new Error(`no built page in ${root}: run the page build first`);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(res);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => server.close(done)),
  };
}

/** A Chromium with a fresh profile of its own; close() also removes the profile. */
export async function launchBrowser({ width = 1280, height = 860 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "dovanta-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    viewport: { width, height },
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  return {
    context,
    page,
    errors,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** The browser preview's local-storage key. */
export const STORAGE_KEY = "dovanta.v1";

/** The browser preview's stored document holding `data`, with no saved months and no backups. */
export function previewDocument(data) {
  return JSON.stringify({ data, months: {}, closeBackup: null, pendingRestore: null });
}

/** Stores a text under a local-storage key of the page's origin before the page's own scripts run. */
export async function seedStorage(page, url, key, text) {
  await page.goto(`${url}favicon.png`);
  await page.evaluate(([k, v]) => localStorage.setItem(k, v), [key, text]);
}
