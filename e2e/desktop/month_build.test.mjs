// Build month, then Rebuild month with its OK/Cancel question, in the real program: the question is
// a message box that the page waits for; Cancel leaves the saved month as it was, OK rebuilds it.
// Build month pressed with the keyboard, disabled while it builds, has the keyboard again afterwards.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { answerWindow, countQuestionAnswers, invokeInPage, otherWindow, programWindows, slowDataFileEnv, startWithDataset } from "../lib/app.mjs";
import { inPage, keyboardInPage } from "../lib/layout.mjs";
import { keepScreenshot } from "../lib/shots.mjs";
import { KEY, waitFor } from "../lib/webdriver.mjs";
import { fixture } from "../lib/fixtures.mjs";

const medium = fixture("medium");

let app;
let pid;
let mainId;

before(async () => {
  // On a slow disk a build's save lasts several frames, in which the disabled button loses the keyboard.
  ({ app, pid, mainId } = await startWithDataset(medium, { env: slowDataFileEnv(100) }));
});

after(async () => {
  await app?.stop();
});

const statusText = () => app.session.execute("return document.querySelector('.status-row').textContent");
const accentButton = () => app.session.execute("return document.querySelector('.topbar button.accent').textContent");
const clickAccent = () => app.session.execute("document.querySelector('.topbar button.accent').click()");
const savedMonths = async () => (await invokeInPage(app.session, "load_state", {})).value.months;

const question = () => otherWindow(pid, mainId, { what: "the rebuild question" });

test("Build month saves the month without a question and keeps the keyboard; Rebuild asks, and Cancel changes nothing", async () => {
  assert.equal(await accentButton(), "Build month");
  assert.match(await statusText(), /^Preview — not saved yet/);
  await app.session.execute("document.querySelector('.topbar button.accent').focus()");
  await app.session.pressKeys(KEY.Enter);
  await waitFor(async () => (await statusText()).includes("Month built and saved. Later edits to rotations will not change it unless you rebuild."), {
    what: "the build message",
  });
  const keyboard = await waitFor(async () => {
    const at = await inPage(app.session, keyboardInPage);
    return at.at === "the page" ? null : at;
  }, { what: "the keyboard to come back from the page" });
  await keepScreenshot(app.session, "month-built-from-the-keyboard");
  assert.deepEqual(keyboard, { at: "button Rebuild month", inSight: true, ring: true });
  assert.equal(programWindows(pid).length, 1, "no question before the first build");
  assert.equal(await accentButton(), "Rebuild month");
  const first = await savedMonths();
  assert.equal(Object.keys(first).length, 1);

  const answered = await countQuestionAnswers(app.session);
  await clickAccent();
  await answerWindow(pid, (await question()).id, { by: "close", what: "the question to close" });
  await answered(1);
  assert.deepEqual(await savedMonths(), first);
  assert.doesNotMatch(await statusText(), /Month rebuilt and saved\./);
});

test("Rebuild with OK replaces the saved month and says so", async () => {
  const [before] = Object.values(await savedMonths());
  await clickAccent();
  await answerWindow(pid, (await question()).id, { what: "the question to take OK" });
  await waitFor(async () => (await statusText()).includes("Month rebuilt and saved."), { what: "the rebuild message" });
  const [after] = Object.values(await savedMonths());
  assert.equal(after.month, before.month);
  assert.notEqual(after.builtAt, before.builtAt);
});
