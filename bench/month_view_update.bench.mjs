// One `update` of a text field on the large dataset until the month view has painted, in Chromium,
// against the same-run baseline: JSON.stringify of the dataset plus building the same month grid
// by innerHTML, until painted. Prints median and 95th percentile of both and their ratio (goal <= 2x).
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser, repoRoot, seedStorage, startServer } from "../e2e/browser/support.mjs";
import { summary } from "./stats.mjs";

const SAMPLES = Number(process.env.BENCH_SAMPLES ?? 40);
const WARMUP = 5;
const uiRequire = createRequire(join(repoRoot, "ui/package.json"));

async function buildHarness(outDir) {
  const { build } = await import(uiRequire.resolve("vite"));
  const react = (await import(uiRequire.resolve("@vitejs/plugin-react"))).default;
  const nodeModules = join(repoRoot, "ui/node_modules");
  await build({
    configFile: false,
    root: join(repoRoot, "bench/month-view"),
    publicDir: join(repoRoot, "ui/public"),
    logLevel: "warn",
    plugins: [react()],
    resolve: { alias: { react: join(nodeModules, "react"), "react-dom": join(nodeModules, "react-dom") } },
    build: { outDir, emptyOutDir: true, target: "es2020" },
  });
}

const out = mkdtempSync(join(tmpdir(), "dovanta-bench-month-"));
let server;
let browser;
try {
  await buildHarness(out);
  server = await startServer(out);
  browser = await launchBrowser({ width: 1440, height: 1000 });
  const { page } = browser;
  const large = readFileSync(join(repoRoot, "testdata/large.json"), "utf8");
  await seedStorage(page, server.url, "dovanta.v1", `{"data":${large},"months":{},"closeBackup":null,"pendingRestore":null}`);
  await page.goto(`${server.url}#/print/2026-03`);
  await page.waitForFunction(() => window.__bench?.ready === true, null, { timeout: 60000 });
  await page.waitForSelector(".month-grid");

  const update = [];
  const baseline = [];
  for (let i = 0; i < WARMUP + SAMPLES; i++) {
    // Alternate so that both see the same machine state.
    const u = await page.evaluate((n) => window.__bench.typeText(`Station ${n}`), i);
    const b = await page.evaluate(() => window.__bench.baseline());
    if (i >= WARMUP) {
      update.push(u);
      baseline.push(b);
    }
  }
  const subtitle = await page.locator("#subtitle").inputValue();
  if (subtitle !== `Station ${WARMUP + SAMPLES - 1}`) throw new Error(`the text field did not follow: ${subtitle}`);
  if (browser.errors.length > 0) throw new Error(browser.errors.join("\n"));

  const u = summary(update);
  const b = summary(baseline);
  console.log(`month view update on the large dataset, ${SAMPLES} samples each (ms until painted)`);
  console.log(`  update + month view   median ${u.median.toFixed(1)}  p95 ${u.p95.toFixed(1)}`);
  console.log(`  baseline              median ${b.median.toFixed(1)}  p95 ${b.p95.toFixed(1)}`);
  console.log(`  ratio                 median ${(u.median / b.median).toFixed(2)}x  p95 ${(u.p95 / b.p95).toFixed(2)}x  (goal: at most 2x)`);
} finally {
  await browser?.close();
  await server?.close();
  rmSync(out, { recursive: true, force: true });
}
