// Time to write the large dataset's month sheet as a PDF: save_schedule_pdf in the real program,
// from the page's call to its reply, against the same-run baseline of a bare WebKitGTK view
// (bench/bare_pdf_print.cpp) printing a static copy of the same sheet (the same HTML and style
// sheet, no application around it) with the same page setup. Prints the first save after start
// and the warm median and 95th percentile of both, and their ratio (goal: at most 1.3x). Run
// under Xvfb (scripts/bench-pdf.sh).
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { startApp, invokeInPage } from "../e2e/lib/app.mjs";
import { makeHome, processesUsing, removeHome } from "../e2e/lib/home.mjs";
import { pdfInfo } from "../e2e/lib/pdf.mjs";
import { waitFor } from "../e2e/lib/webdriver.mjs";
import { summary } from "./stats.mjs";

const repo = resolve(fileURLToPath(new URL("..", import.meta.url)));
const bare = resolve(repo, process.env.BUILD_DIR ?? "build", "bare_pdf_print");
const SAMPLES = Number(process.env.BENCH_SAMPLES ?? 15);
const WARMUP = 2;
const PAPER = "letter";
// The program's shell adds this print rule as a user style sheet; the static copy carries it.
const PRINT_SCALE = "@media print { html { zoom: 0.9375; } }";

const home = makeHome("dovanta-bench-");
const out = join(home, "bench");
mkdirSync(out, { recursive: true });
try {
  // Store the dataset, then start the program again so the first save is the first after start.
  const first = await startApp({ home });
  try {
    await waitFor(() => first.session.execute("return !!document.querySelector('.wizard, .rail')"), { what: "the page", timeoutMs: 60000 });
    const data = JSON.parse(readFileSync(join(repo, "testdata/large.json"), "utf8"));
    data.settings.paper = PAPER;
    const saved = await invokeInPage(first.session, "save_dataset_cmd", { data, clearMonths: true, skipBackup: true });
    if (!saved.ok) throw new Error(`could not store the dataset: ${saved.error}`);
  } finally {
    await first.stop();
  }
  await waitFor(() => processesUsing(home).length === 0, { what: "the first run to end", timeoutMs: 30000 });

  const app = await startApp({ home });
  try {
    const { session } = app;
    await session.execute("window.location.hash = '#/print/2026-03'; window.location.reload();");
    await waitFor(() => session.execute("return !!document.querySelector('.preview-bar')"), { what: "the preview", timeoutMs: 60000 });
    await session.execute("document.querySelector('.preview-bar .ghost').click()");
    await waitFor(() => session.execute("return !!document.querySelector('.print-only .print-sheet')"), { what: "the print copy" });

    /** One call from the page, timed in the page, after the page has laid itself out and painted. */
    const timedSave = async (n) => {
      await session.executeAsync("const [done] = arguments; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 50)));");
      const reply = await session.executeAsync(
        `const [path, paper, done] = arguments;
         const start = performance.now();
         window.__DOVANTA_IPC__.invoke("save_schedule_pdf", { path, paper }).then(
           () => done({ ok: true, ms: performance.now() - start }),
           (error) => done({ ok: false, error: String(error) }));`,
        [join(out, `month-${n}.pdf`), PAPER],
      );
      if (!reply.ok) throw new Error(reply.error);
      return reply.ms;
    };
    const monthFirst = await timedSave("first");

    // The static copy: every style rule of the page, the frame's page rule and the print copy.
    const html = await session.execute(`
      const css = Array.from(document.styleSheets).flatMap((s) => Array.from(s.cssRules, (r) => r.cssText)).join("\\n");
      const sheet = document.querySelector('.print-only').outerHTML;
      return '<!doctype html><html lang="en"><head><meta charset="utf-8"><style>' + css + '</style><style>${PRINT_SCALE}</style></head>' +
        '<body><div id="root">' + sheet + '</div></body></html>';`);
    const page = join(out, "sheet.html");
    writeFileSync(page, html);

    // The bare view runs beside the program; samples alternate so both see the same machine load.
    const bareProcess = spawn(bare, [page, out, PAPER], { stdio: ["pipe", "pipe", "ignore"] });
    const bareLines = createInterface({ input: bareProcess.stdout })[Symbol.asyncIterator]();
    const nextLine = async () => {
      const { value, done } = await bareLines.next();
      if (done) throw new Error("the bare view ended");
      return value;
    };
    if ((await nextLine()) !== "ready") throw new Error("the bare view did not load the sheet");
    const barePrint = async () => {
      bareProcess.stdin.write("print\n");
      return Number(await nextLine());
    };
    const bareFirst = await barePrint();

    const month = [];
    const bareWarm = [];
    try {
      for (let i = 0; i < WARMUP + SAMPLES; i++) {
        const ms = await timedSave(i);
        const bareMs = await barePrint();
        if (i >= WARMUP) {
          month.push(ms);
          bareWarm.push(bareMs);
        }
      }
    } finally {
      bareProcess.stdin.end();
    }

    for (const file of [join(out, "month-0.pdf"), join(out, "bare-0.pdf")]) {
      const info = pdfInfo(file);
      if (info.pages !== 1 || info.width !== 612 || info.height !== 792) throw new Error(`${file}: ${JSON.stringify(info)}`);
    }
    const m = summary(month);
    const b = summary(bareWarm);
    const text = (n) => n.toFixed(0).padStart(5);
    console.log(`PDF of the large dataset's March 2026 sheet (${PAPER}), ${SAMPLES} warm samples each (ms)`);
    console.log(`  save_schedule_pdf, first after start ${text(monthFirst)}   warm median ${text(m.median)}  p95 ${text(m.p95)}`);
    console.log(`  bare view, first after start        ${text(bareFirst)}   warm median ${text(b.median)}  p95 ${text(b.p95)}`);
    console.log(
      `  ratio  first ${(monthFirst / bareFirst).toFixed(2)}x   warm median ${(m.median / b.median).toFixed(2)}x  p95 ${(m.p95 / b.p95).toFixed(2)}x  (goal: at most 1.3x)`,
    );
  } finally {
    await app.stop();
  }
} finally {
  await removeHome(home);
}
