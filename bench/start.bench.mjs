// Start to the running phase: from asking WebKitWebDriver for a session (which starts the process) to
// the month grid painted with the large dataset, against the bare baseline window's first painted
// frame of its trivial page, both started the same way, alternated, several runs each.
// Goal: at most 1.3x. Run under Xvfb (scripts/bench-program.sh).
import { removeHome } from "../e2e/lib/home.mjs";
import { waitFor } from "../e2e/lib/webdriver.mjs";
import { summary } from "./stats.mjs";
import { fmt, homeWithLargeDataset, launch, loadText, startBare } from "./real_program.mjs";
import { programPath } from "../e2e/lib/app.mjs";

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const WARMUP = 1;

// Resolves with the wall-clock time two animation frames after the month grid is first in the
// page; `late` says the grid was already there when this script ran (the figure is then an upper bound).
const GRID_PAINTED = `
  const done = arguments[0];
  const painted = (late) => requestAnimationFrame(() => requestAnimationFrame(() =>
    done({ at: Date.now(), late })));
  if (document.querySelector(".month-grid")) painted(true);
  else new MutationObserver((_, observer) => {
    if (!document.querySelector(".month-grid")) return;
    observer.disconnect();
    painted(false);
  }).observe(document, { childList: true, subtree: true });`;

async function programStart(home) {
  const app = await launch(programPath(), home);
  try {
    // The session may answer before the page's own document is there; wait for it first.
    await waitFor(() => app.session.execute("return location.protocol === 'dovanta:'"), { what: "the page", timeoutMs: 60000, intervalMs: 5 });
    const { at, late } = await app.session.executeAsync(GRID_PAINTED);
    return { ms: at - app.startedAt, late };
  } finally {
    await app.close();
  }
}

async function bareStart() {
  const bare = await startBare();
  try {
    const at = await bare.session.execute("return window.__paintedAt");
    return { ms: at - bare.startedAt, late: false };
  } finally {
    await bare.close();
  }
}

const home = await homeWithLargeDataset();
try {
  const program = [];
  const baseline = [];
  let late = 0;
  for (let i = 0; i < WARMUP + RUNS; i++) {
    const p = await programStart(home);
    const b = await bareStart();
    if (i < WARMUP) continue;
    program.push(p.ms);
    baseline.push(b.ms);
    if (p.late) late++;
    console.log(`  run ${i}: program ${fmt(p.ms)}${p.late ? " (grid already there)" : ""}  bare ${fmt(b.ms)}  (${loadText()})`);
  }
  const p = summary(program);
  const b = summary(baseline);
  const ratio = p.median / b.median;
  console.log(`start to painted frame, ${RUNS} runs each, alternated (ms)`);
  console.log(`  program, month grid of the large dataset  median ${fmt(p.median)}  p95 ${fmt(p.p95)}`);
  console.log(`  bare window, trivial page                 median ${fmt(b.median)}  p95 ${fmt(b.p95)}`);
  console.log(`  ratio of medians ${ratio.toFixed(2)}x  (goal: at most 1.3x) ${ratio <= 1.3 ? "goal met" : "goal not met"}  (${loadText()})`);
  if (late > 0) console.log(`  in ${late} run(s) the grid was there before the timing script ran: those figures are upper bounds`);
} finally {
  await removeHome(home);
}
