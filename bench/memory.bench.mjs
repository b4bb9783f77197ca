// Memory of the real program with the large dataset: the proportional set size (PSS, from
// /proc/<pid>/smaps_rollup) of the program and every process it started (web, network, sandbox),
// after start and after 200 keystrokes into Settings → Subtitle with their saves settled, against the
// bare baseline window after its start and after the same 200 keystrokes into its text box.
// Goal: at most the bare window + 80 MB. Run under Xvfb (scripts/bench-program.sh).
import { removeHome } from "../e2e/lib/home.mjs";
import { waitFor } from "../e2e/lib/webdriver.mjs";
import { homeWithLargeDataset, keystrokes, loadText, pssOf, settle, startBare, startProgram, typeInPage } from "./real_program.mjs";

const KEYS = 200;
const PACE_MS = 30;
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
  await typeInPage(app.session, subtitle, keystrokes("Riverside ", KEYS), PACE_MS);
  await settle(app.session);
  await typeInPage(bare.session, "return document.getElementById('text');", keystrokes("Riverside ", KEYS), PACE_MS);
  await quiet();
  const programTyped = pssOf(app);
  const bareTyped = pssOf(bare);

  const verdict = (p, b) => (p.mb <= b.mb + 80 ? "goal met" : "goal not met");
  console.log(`PSS of the program and its processes, large dataset, against the bare window (${loadText()})`);
  console.log(`  after start             program ${mb(programStart)}  bare ${mb(bareStart)}  difference ${(programStart.mb - bareStart.mb).toFixed(0)} MB  ${verdict(programStart, bareStart)}`);
  console.log(`  after ${KEYS} keystrokes    program ${mb(programTyped)}  bare ${mb(bareTyped)}  difference ${(programTyped.mb - bareTyped.mb).toFixed(0)} MB  ${verdict(programTyped, bareTyped)}`);
  console.log("  goal: at most the bare window + 80 MB");
  console.log(`  by process (MB): after start program: ${programStart.parts}; bare: ${bareStart.parts}`);
  console.log(`  by process (MB): after ${KEYS} keystrokes program: ${programTyped.parts}; bare: ${bareTyped.parts}`);
} finally {
  await bare?.close();
  await app?.close();
  await removeHome(home);
}
