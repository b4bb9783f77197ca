// Keystroke to painted frame in the real program with the large dataset (300 people), against the
// same typing into the plain text box of the bare baseline window, measured alternately in the same
// run. Cases: Settings → Subtitle, a person's Name, a shift's Code, and a shift's choice in the day
// editor over the month view. Each key is set with an `input` event (`change` for the day editor's
// list), at a fast typist's pace, and timed until the field's pixels on the X screen change (what the
// planner sees); the time until two animation frames later in the page is printed beside it.
// Goal, on screen: 95th percentile at most 50 ms, median at most 2x the baseline. Run under Xvfb
// (scripts/bench-program.sh).
import { removeHome } from "../e2e/lib/home.mjs";
import { waitFor } from "../e2e/lib/webdriver.mjs";
import { summary } from "./stats.mjs";
import { fmt, homeWithLargeDataset, keystrokes, loadText, settle, startBare, startProgram, typeInPage, typeOnScreen } from "./real_program.mjs";

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 8);
const KEYS = 5; // keys per round and side
const WARMUP_KEYS = 5;
const PACE_MS = Number(process.env.BENCH_PACE_MS ?? 120);

const fieldByLabel = (scope, label) =>
  `return [...document.querySelectorAll("${scope} label.field")].find((l) => l.firstChild.textContent === ${JSON.stringify(label)})?.querySelector("input");`;
const navTo = (label) => `[...document.querySelectorAll(".rail button.nav")].find((b) => b.textContent.startsWith(${JSON.stringify(label)})).click();`;

const cases = [
  {
    name: "Settings → Subtitle",
    open: navTo("Settings"),
    ready: "return !!document.querySelector('#backups')",
    field: fieldByLabel("", "Subtitle"),
    texts: (n, at) => keystrokes("Riverside ", n, at),
  },
  {
    name: "People → a person's Name",
    open: `${navTo("People")} setTimeout(() => document.querySelectorAll(".roster tbody tr")[150].click(), 0);`,
    ready: "return !!document.querySelector('.person-editor')",
    field: fieldByLabel(".person-editor", "Name"),
    texts: (n, at) => keystrokes("Ann ", n, at),
  },
  {
    name: "Shifts → a shift's Code",
    open: `${navTo("Shifts")} setTimeout(() => document.querySelectorAll(".shift-row .summary")[3].click(), 0);`,
    ready: "return !!document.querySelector('.shift-fields')",
    field: fieldByLabel(".shift-fields", "Code"),
    texts: (n, at) => keystrokes("Zq", n, at),
  },
  {
    name: "Day editor over the month view",
    open: `${navTo("Month")} setTimeout(() => document.querySelectorAll(".month-cell")[14].click(), 0);`,
    ready: "return !!document.querySelector('.day-editor select')",
    field: "return document.querySelector('.day-editor select');",
    // Alternately the first person of the list and an open slot for the first shift of the day.
    texts: (n, at) => Array.from({ length: n }, (_, i) => ((at + i) % 2 === 0 ? "@person" : "open")),
  },
];

// BENCH_OTHER_BINARY names another build of the program (an older one, say), typed into alternately
// with this one in the same rounds, so that the two are compared on the same machine state.
const otherBinary = process.env.BENCH_OTHER_BINARY;
const home = await homeWithLargeDataset();
const otherHome = otherBinary ? await homeWithLargeDataset() : null;
let app;
let other;
let bare;
try {
  app = await startProgram(home);
  if (otherBinary) other = await startProgram(otherHome, otherBinary);
  bare = await startBare();
  console.log(`keystroke to changed pixels on the screen, large dataset, ${ROUNDS * KEYS} keys per case, a key every ${PACE_MS} ms (ms)`);
  console.log(`  ${"case".padEnd(32)} median     p95 | bare median     p95 | median ratio | two frames in the page: median, bare  (${loadText()} at start)`);
  const programs = other ? [app, other] : [app];
  for (const c of cases) {
    const textsOf = [];
    for (const p of programs) {
      await p.session.execute(c.open);
      await waitFor(() => p.session.execute(c.ready), { what: c.name, timeoutMs: 30000 });
      let texts = c.texts;
      if (c.name.startsWith("Day editor")) {
        const person = await p.session.execute("return document.querySelector('.day-editor select').options[2].value");
        texts = (n, at) => c.texts(n, at).map((t) => (t === "@person" ? person : t));
      }
      await typeInPage(p.session, c.field, texts(WARMUP_KEYS, 0), PACE_MS);
      textsOf.push(texts);
    }
    const timings = programs.map(() => ({ frames: [], screen: [] }));
    const baseline = { frames: [], screen: [] };
    const add = (into, typed) => {
      into.frames.push(...typed.frames);
      into.screen.push(...typed.screen);
    };
    for (let round = 0; round < ROUNDS; round++) {
      for (const [i, p] of programs.entries()) {
        add(timings[i], await typeOnScreen(p, c.field, textsOf[i](KEYS, WARMUP_KEYS + round * KEYS), PACE_MS));
      }
      add(baseline, await typeOnScreen(bare, "return document.getElementById('text');", keystrokes("Riverside ", KEYS, round * KEYS), PACE_MS));
    }
    for (const p of programs) await settle(p.session);
    const b = summary(baseline.screen);
    const bFrames = summary(baseline.frames);
    for (const [i, times] of timings.entries()) {
      const p = summary(times.screen);
      const met = p.p95 <= 50 && p.median <= 2 * b.median ? "goal met" : "goal not met";
      const name = i === 0 ? c.name : "  the other build";
      console.log(
        `  ${name.padEnd(32)}${fmt(p.median)} ${fmt(p.p95)} |    ${fmt(b.median)} ${fmt(b.p95)} | ${(p.median / b.median).toFixed(2)}x ${met} |${fmt(summary(times.frames).median)} ${fmt(bFrames.median)}  (${loadText()})`,
      );
    }
  }
  console.log("  goal: on the screen, 95th percentile at most 50 ms and median at most 2x the bare window's");
} finally {
  await bare?.close();
  await other?.close();
  await app?.close();
  await removeHome(home);
  if (otherHome) await removeHome(otherHome);
}
