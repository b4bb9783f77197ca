// Time from the page's save_schedule_pdf call to its reply, in the real program, for the large
// dataset's month sheet against the same-run baseline: the same print of the page with nothing
// shown (the page's root hidden). Prints median and 95th percentile of both and their ratio
// (goal: at most 1.5x). Run under Xvfb (scripts/bench-pdf.sh).
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { startApp, invokeInPage } from "../e2e/lib/app.mjs";
import { waitFor } from "../e2e/lib/webdriver.mjs";
import { summary } from "./stats.mjs";

const repo = resolve(fileURLToPath(new URL("..", import.meta.url)));
const SAMPLES = Number(process.env.BENCH_SAMPLES ?? 15);
const WARMUP = 2;


const app = await startApp();
try {
  const { session, home } = app;
  await waitFor(() => session.execute("return !!document.querySelector('.wizard, .rail')"), { what: "the page", timeoutMs: 30000 });
  const data = JSON.parse(readFileSync(join(repo, "testdata/large.json"), "utf8"));
  const saved = await invokeInPage(session, "save_dataset_cmd", { data, clearMonths: true, skipBackup: true });
  if (!saved.ok) throw new Error(`could not store the dataset: ${saved.error}`);
  await session.execute("window.location.hash = '#/print/2026-03'; window.location.reload();");
  await waitFor(() => session.execute("return !!document.querySelector('.preview-bar')"), { what: "the preview", timeoutMs: 30000 });
  await session.execute("document.querySelector('.preview-bar .ghost').click()");
  await waitFor(() => session.execute("return !!document.querySelector('.print-only .print-sheet')"), { what: "the print copy" });
  await session.execute(
    "const s = document.createElement('style'); s.id = 'bench-empty'; s.media = 'not all'; s.textContent = '#root { display: none !important; }'; document.head.append(s);",
  );

  /** One call from the page, timed in the page; `empty` hides everything first. */
  const timedSave = async (empty, n) => {
    // Switch, then let the page lay itself out and paint before the clock starts.
    await session.executeAsync(
      `const [empty, done] = arguments;
       document.getElementById('bench-empty').media = empty ? 'all' : 'not all';
       void document.body.offsetHeight;
       requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 50)));`,
      [empty],
    );
    const reply = await session.executeAsync(
      `const [path, done] = arguments;
       const start = performance.now();
       window.__DOVANTA_IPC__.invoke("save_schedule_pdf", { path, paper: "letter" }).then(
         () => done({ ok: true, ms: performance.now() - start }),
         (error) => done({ ok: false, error: String(error) }));`,
      [join(home, "bench", `${empty ? "empty" : "month"}-${n}.pdf`)],
    );
    if (!reply.ok) throw new Error(reply.error);
    return reply.ms;
  };

  const month = [];
  const empty = [];
  for (let i = 0; i < WARMUP + SAMPLES; i++) {
    const m = await timedSave(false, i);
    const e = await timedSave(true, i);
    if (i >= WARMUP) {
      month.push(m);
      empty.push(e);
    }
  }
  const m = summary(month);
  const e = summary(empty);
  console.log(`save_schedule_pdf until its reply, large dataset, ${SAMPLES} samples each (ms)`);
  console.log(`  month sheet   median ${m.median.toFixed(0)}  p95 ${m.p95.toFixed(0)}`);
  console.log(`  empty page    median ${e.median.toFixed(0)}  p95 ${e.p95.toFixed(0)}`);
  console.log(`  ratio         median ${(m.median / e.median).toFixed(2)}x  p95 ${(m.p95 / e.p95).toFixed(2)}x  (goal: at most 1.5x)`);
} finally {
  await app.stop();
}
