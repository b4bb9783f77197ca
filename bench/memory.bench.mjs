// Memory of the real program with the large dataset: the proportional set size (PSS, from
// /proc/<pid>/smaps_rollup) of the program and every process it started (web, network, sandbox),
// after start, after 200 keystrokes into Settings → Subtitle at a fast typist's pace with their saves
// settled, and after 200 more as fast as the harness sends them, against the bare baseline window after
// its start and after the same keystrokes into its text box.
// Each figure is read once the processes have been quiet for a while: WebKit's processes hand memory
// they have freed back to the system some seconds after they go quiet (the program's figure after
// start falls by about 12 MB 8 to 10 s after its month is painted; the bare window's hardly moves),
// so a figure read at once counts memory the program no longer holds. The figure 2 s after start
// is printed as well.
// Goal: at most the bare window + 80 MB. Run under Xvfb (scripts/bench-program.sh).
import { removeHome } from "../e2e/lib/home.mjs";
import { waitFor } from "../e2e/lib/webdriver.mjs";
import { homeWithLargeDataset, keystrokes, loadText, pssOf, settle, startBare, startProgram, typeInPage } from "./real_program.mjs";

const KEYS = 200;
// A key every 120 ms, as in the typing benchmark, then one every 30 ms: keys faster than saves
// complete leave the collector less room, and the heap grows further before it is collected.
const TYPIST_PACE_MS = 120;
const FAST_PACE_MS = 30;
const EARLY_MS = 2000;
const SETTLED_MS = 15000; // long enough for the freed memory to be handed back (see above)

const wait = (ms) => new Promise((done) => setTimeout(done, ms));
const mb = (figure) => `${figure.mb.toFixed(0).padStart(5)} MB (${figure.processes} processes)`;

const home = await homeWithLargeDataset();
let app;
let bare;
try {
  app = await startProgram(home);
  bare = await startBare();
  await wait(EARLY_MS);
  const programEarly = pssOf(app);
  const bareEarly = pssOf(bare);
  await wait(SETTLED_MS - EARLY_MS);
  const programStart = pssOf(app);
  const bareStart = pssOf(bare);

  await app.session.execute(`[...document.querySelectorAll(".rail button.nav")].find((b) => b.textContent === "Settings").click();`);
  await waitFor(() => app.session.execute("return !!document.querySelector('#backups')"), { what: "the settings screen" });
  const subtitle = `return [...document.querySelectorAll("label.field")].find((l) => l.firstChild.textContent === "Subtitle").querySelector("input");`;
  const typeBoth = async (pace, offset) => {
    await typeInPage(app.session, subtitle, keystrokes("Riverside ", KEYS, offset), pace);
    await settle(app.session);
    const typed = Date.now();
    await typeInPage(bare.session, "return document.getElementById('text');", keystrokes("Riverside ", KEYS, offset), pace);
    await wait(SETTLED_MS - (Date.now() - typed)); // the program has been quiet since `typed`
    return [pssOf(app), pssOf(bare)];
  };
  const [programTyped, bareTyped] = await typeBoth(TYPIST_PACE_MS, 0);
  const [programFast, bareFast] = await typeBoth(FAST_PACE_MS, KEYS);

  const verdict = (p, b) => (p.mb <= b.mb + 80 ? "goal met" : "goal not met");
  const line = (label, p, b, judged = true) =>
    console.log(`  ${label.padEnd(40)} program ${mb(p)}  bare ${mb(b)}  difference ${(p.mb - b.mb).toFixed(0)} MB  ${judged ? verdict(p, b) : "(not settled)"}`);
  console.log(`PSS of the program and its processes, large dataset, against the bare window (${loadText()})`);
  line(`${EARLY_MS / 1000} s after start`, programEarly, bareEarly, false);
  line("after start", programStart, bareStart);
  line(`after ${KEYS} keys, one every ${TYPIST_PACE_MS} ms`, programTyped, bareTyped);
  line(`after ${KEYS} more, one every ${FAST_PACE_MS} ms`, programFast, bareFast);
  console.log("  goal: at most the bare window + 80 MB");
  console.log(`  by process (MB): ${EARLY_MS / 1000} s after start program: ${programEarly.parts}; bare: ${bareEarly.parts}`);
  console.log(`  by process (MB): after start program: ${programStart.parts}; bare: ${bareStart.parts}`);
  console.log(`  by process (MB): after ${KEYS} keys program: ${programTyped.parts}; bare: ${bareTyped.parts}`);
  console.log(`  by process (MB): after ${KEYS} more program: ${programFast.parts}; bare: ${bareFast.parts}`);
} finally {
  await bare?.close();
  await app?.close();
  await removeHome(home);
}
