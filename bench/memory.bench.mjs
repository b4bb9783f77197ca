// Memory of the real program with the large dataset: the proportional set size (PSS, from
// /proc/<pid>/smaps_rollup) of the program and every process it started (web, network, sandbox),
// after start, after 200 keystrokes into Settings → Subtitle at a fast typist's pace with their saves
// settled, and after 200 more as fast as the harness sends them, against the bare baseline window after
// its start and after the same keystrokes into its text box.
// Goal: at most the bare window + 80 MB. Run under Xvfb (scripts/bench-program.sh).
import { removeHome } from "../e2e/lib/home.mjs";
import { waitFor } from "../e2e/lib/webdriver.mjs";
import { homeWithLargeDataset, keystrokes, loadText, pssOf, settle, startBare, startProgram, typeInPage } from "./real_program.mjs";

const KEYS = 200;
// A key every 120 ms, as in the typing benchmark, then one every 30 ms: keys faster than saves
// complete leave the collector less room, and the heap grows further before it is collected.
const TYPIST_PACE_MS = 120;
const FAST_PACE_MS = 30;
const QUIET_MS = 2000; // let start-up work and collections finish before reading the figures

const quiet = () => new Promise((done) => setTimeout(done, QUIET_MS));
const mb = (figure) => `${figure.mb.toFixed(0).padStart(5)} MB (${figure.processes} processes)`;

const home = await homeWithLargeDataset();
let app;
let bare;
try {
  app = await startProgram(home);
  bare = await startBare();
  await quiet();
  const programStart = pssOf(app);
  const bareStart = pssOf(bare);

  await app.session.execute(`[...document.querySelectorAll(".rail button.nav")].find((b) => b.textContent === "Settings").click();`);
  await waitFor(() => app.session.execute("return !!document.querySelector('#backups')"), { what: "the settings screen" });
  const subtitle = `return [...document.querySelectorAll("label.field")].find((l) => l.firstChild.textContent === "Subtitle").querySelector("input");`;
  const typeBoth = async (pace, offset) => {
    await typeInPage(app.session, subtitle, keystrokes("Riverside ", KEYS, offset), pace);
    await settle(app.session);
    await typeInPage(bare.session, "return document.getElementById('text');", keystrokes("Riverside ", KEYS, offset), pace);
    await quiet();
    return [pssOf(app), pssOf(bare)];
  };
  const [programTyped, bareTyped] = await typeBoth(TYPIST_PACE_MS, 0);
  const [programFast, bareFast] = await typeBoth(FAST_PACE_MS, KEYS);

  const verdict = (p, b) => (p.mb <= b.mb + 80 ? "goal met" : "goal not met");
  const line = (label, p, b) =>
    console.log(`  ${label.padEnd(40)} program ${mb(p)}  bare ${mb(b)}  difference ${(p.mb - b.mb).toFixed(0)} MB  ${verdict(p, b)}`);
  console.log(`PSS of the program and its processes, large dataset, against the bare window (${loadText()})`);
  line("after start", programStart, bareStart);
  line(`after ${KEYS} keys, one every ${TYPIST_PACE_MS} ms`, programTyped, bareTyped);
  line(`after ${KEYS} more, one every ${FAST_PACE_MS} ms`, programFast, bareFast);
  console.log("  goal: at most the bare window + 80 MB");
  console.log(`  by process (MB): after start program: ${programStart.parts}; bare: ${bareStart.parts}`);
  console.log(`  by process (MB): after ${KEYS} keys program: ${programTyped.parts}; bare: ${bareTyped.parts}`);
  console.log(`  by process (MB): after ${KEYS} more program: ${programFast.parts}; bare: ${bareFast.parts}`);
} finally {
  await bare?.close();
  await app?.close();
  await removeHome(home);
}
