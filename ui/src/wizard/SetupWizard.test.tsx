// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildMonth, emptyDataset } from "../engine";
import type { Dataset } from "../engine/types";
import { PagePlatform } from "../platform/testing/PagePlatform";
import { FakeStorage } from "../state/testing/fakeStorage";
import { renderProvider } from "../state/testing/renderProvider";
import { AppShell } from "../views/AppShell";
import { REPLACE_QUESTION } from "./SetupWizard";

const NOW = new Date(2026, 2, 15, 10, 0, 0); // 15 March 2026, local time

/** A dataset already set up: one person, one shift, a saved month and settings of its own. */
function existing(): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  d.settings.subtitle = "Ward 4";
  d.settings.paper = "legal";
  d.settings.showPeopleBy = "name";
  d.settings.backupFolder = "/mnt/usb";
  d.people = [{ id: 1, badge: "77", name: "Old", employment: "full", active: true, notes: null }];
  d.shifts = [{ id: 1, code: "N", label: "Night", startTime: null, endTime: null, printOrder: 1, active: true }];
  return d;
}

async function open(storage: FakeStorage, hash = "/#/month") {
  window.history.replaceState(null, "", hash);
  const handle = renderProvider(storage, <PagePlatform><AppShell /></PagePlatform>);
  await screen.findByText("First-run setup");
  return handle;
}

const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const type = (element: HTMLElement, value: string) => fireEvent.change(element, { target: { value } });
const fields = (label: string) => screen.getAllByLabelText(label) as (HTMLInputElement | HTMLSelectElement)[];
const stepMarks = () => Array.from(document.querySelectorAll(".steps span")).map((s) => [s.textContent, s.className]);
const buttons = () =>
  Array.from(document.querySelectorAll(".card > .cluster > button")).map((b) => [b.textContent, b.className]);

/** Fills the People step's rows with the given IDs (rows 1 and 2 full-time, row 3 part-time at start). */
function fillIds(...ids: string[]) {
  fields("ID").forEach((input, i) => type(input, ids[i] ?? ""));
}

function goTo(stepName: string) {
  const names = ["Organization", "Shifts", "People", "Rotation", "Preview"];
  const current = names.findIndex((name) => document.querySelector(".steps span.on")!.textContent!.endsWith(name));
  for (let i = current; i < names.indexOf(stepName); i++) click("Next");
}

const savedDatasets = (storage: FakeStorage) => storage.callsOf("saveDataset") as [Dataset, unknown][];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("SetupWizard steps", () => {
  it.each([
    [0, "What should the page say?", [["Skip for now", "ghost"], ["Next", "primary"]]],
    [1, "Shifts", [["Back", "ghost"], ["Next", "primary"]]],
    [2, "People", [["Back", "ghost"], ["Next", "primary"]]],
    [3, "Rotation and crews", [["Back", "ghost"], ["Next", "primary"]]],
    [4, "Preview", [["Back", "ghost"], ["Finish", "accent"]]],
  ])("step %i shows its heading, its mark and its buttons", async (step, heading, expected) => {
    await open(new FakeStorage(emptyDataset()));
    for (let i = 0; i < step; i++) click("Next");
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe(heading);
    expect(stepMarks()).toEqual(
      ["1. Organization", "2. Shifts", "3. People", "4. Rotation", "5. Preview"].map((name, i) => [name, i === step ? "on" : ""]),
    );
    expect(buttons()).toEqual(expected);
    expect(document.querySelector(".wizard > p.brand")!.textContent).toBe("DovantaFirst-run setup");
  });

  it.each([
    [0, ["The title is the month and year. The subtitle prints underneath it in italics."], ["Subtitle", "Paper", "Show people on the schedule by"]],
    [1, ["These print in this order on every day. The example is A, B, B2, C."], ["Code", "Code", "Code", "Code"]],
    [2, ["ID is what prints. Name is optional. Part-timers are offered first when you fill an open slot."], ["ID", "Name", "Type"]],
    [
      3,
      [
        "14 days. Two crews trade places: one works when the other is off.",
        "Phase: which day of the cycle this person starts on; use it to offset crews. For 2-2-3 (Pitman), one crew uses 0 and the other uses 7.",
      ],
      ["Pattern", "Start date (day 1 of the cycle)", "Crew", "Phase", "Crew", "Phase"],
    ],
  ])("step %i shows its help and its fields in order", async (step, help, labels) => {
    await open(new FakeStorage(emptyDataset()));
    for (let i = 0; i < step; i++) click("Next");
    const card = document.querySelector(".card")!;
    expect(Array.from(card.querySelectorAll("p.help")).map((p) => p.textContent)).toEqual(help);
    const fieldLabels = Array.from(card.querySelectorAll("label.field")).map((l) => l.firstChild!.textContent);
    expect(fieldLabels.slice(0, labels.length)).toEqual(labels);
  });

  it("offers the paper, the way of showing people, the employment and the five patterns by name", async () => {
    await open(new FakeStorage(emptyDataset()));
    const options = (select: HTMLElement) =>
      Array.from((select as HTMLSelectElement).options).map((o) => [o.value, o.textContent]);
    expect(options(screen.getByLabelText("Paper"))).toEqual([["letter", "US Letter"], ["legal", "US Legal"]]);
    expect(options(screen.getByLabelText("Show people on the schedule by"))).toEqual([["name", "Name"], ["id", "ID"]]);
    goTo("People");
    expect(options(fields("Type")[0])).toEqual([["full", "Full-time"], ["part", "Part-time"]]);
    goTo("Rotation");
    expect(options(screen.getByLabelText("Pattern"))).toEqual([
      ["pitman", "2-2-3 (Pitman)"],
      ["three-four", "3 on / 4 off, 4 on / 3 off"],
      ["week-on-week-off", "Week on / week off"],
      ["four-on-four-off", "4-on-4-off"],
      ["weekdays", "Fixed weekdays (Mon\u2013Fri)"],
    ]);
    expect((screen.getByLabelText("Start date (day 1 of the cycle)") as HTMLInputElement).value).toBe("2026-03-01");
  });

  it("keeps answers when moving back and forth", async () => {
    await open(new FakeStorage(emptyDataset()));
    type(screen.getByLabelText("Subtitle"), "Night desk");
    click("Next");
    type(fields("Code")[0], "D");
    click("Back");
    expect((screen.getByLabelText("Subtitle") as HTMLInputElement).value).toBe("Night desk");
    click("Next");
    expect(fields("Code").map((f) => f.value)).toEqual(["D", "B", "B2", "C"]);
  });

  it("edits shift codes down to none and back", async () => {
    await open(new FakeStorage(emptyDataset()));
    click("Next");
    for (let i = 0; i < 4; i++) fireEvent.click(screen.getAllByRole("button", { name: "Remove" })[0]);
    expect(screen.queryAllByLabelText("Code")).toEqual([]);
    click("Add shift");
    expect(fields("Code").map((f) => f.value)).toEqual([""]);
  });

  it("words the people help by what prints and adds full-time rows", async () => {
    await open(new FakeStorage(emptyDataset()));
    const tail = " Part-timers are offered first when you fill an open slot.";
    goTo("People");
    expect(screen.getByText("ID is what prints. Name is optional." + tail)).toBeTruthy();
    expect(fields("Type").map((f) => f.value)).toEqual(["full", "full", "part"]);
    click("Add person");
    expect(fields("Type").map((f) => f.value)).toEqual(["full", "full", "part", "full"]);
    click("Back");
    click("Back");
    type(screen.getByLabelText("Show people on the schedule by"), "name");
    goTo("People");
    expect(screen.getByText("Name is what prints. ID is optional." + tail)).toBeTruthy();
  });

  it("after Next and Back from the keyboard has the keyboard at the new step's heading; the preview's box is in the tab order", async () => {
    await open(new FakeStorage(emptyDataset()));
    const press = (name: string) => {
      const button = screen.getByRole("button", { name });
      button.focus();
      fireEvent.click(button);
      return document.activeElement!.textContent;
    };
    expect(["Next", "Next", "Next", "Next", "Back", "Next"].map(press)).toEqual([
      "Shifts",
      "People",
      "Rotation and crews",
      "Preview",
      "Rotation and crews",
      "Preview",
    ]);
    const box = screen.getByRole("region", { name: "Print preview of 2026-03" });
    expect([box.className, box.tabIndex]).toEqual(["sheet-wrap", 0]);
  });

  it("previews the current month of the answers on the print sheet", async () => {
    await open(new FakeStorage(emptyDataset()));
    type(screen.getByLabelText("Subtitle"), "  Night desk ");
    goTo("People");
    fillIds("1", "2", "3");
    goTo("Rotation");
    // A start date in another month still previews the current month (the cycle runs back to it).
    type(screen.getByLabelText("Start date (day 1 of the cycle)"), "2026-02-15");
    goTo("Preview");
    expect(screen.getByText("This is 2026-03 from the setup above. Nothing is saved until you finish.")).toBeTruthy();
    const sheet = document.querySelector(".sheet-wrap > article.print-sheet")!;
    expect(sheet.getAttribute("aria-label")).toBe("March 2026 print layout");
    expect(sheet.querySelector(".print-sub")!.textContent).toBe("Night desk");
    expect(sheet.querySelector(".print-foot")!.textContent).toBe("Printed on 3/15/2026");
    // Pitman from 15 February, crew Y phase 0: 1 March starts the second cycle, a work day with person 1 on A; 2 March is off.
    const lines = (date: string) =>
      Array.from(sheet.querySelectorAll(`[data-date="${date}"] .day-line`)).map((line) => line.textContent);
    expect(lines("2026-03-01")).toEqual(["1 A", "Open B", "Open B2", "Open C"]);
    expect(lines("2026-03-02")).toEqual(["Open A", "Open B", "Open B2", "Open C"]);
  });
});

describe("SetupWizard rotation step", () => {
  it("resets the crews with the pattern, shows its blurb and keeps the full-timers' choices", async () => {
    const storage = new FakeStorage(emptyDataset());
    await open(storage);
    goTo("People");
    fillIds("1", "2", "3");
    goTo("Rotation");
    expect(fields("Crew").length).toBe(4); // two crew labels and two full-timer crew choices
    expect(screen.getByText("14 days. Two crews trade places: one works when the other is off.")).toBeTruthy();
    const personRows = Array.from(document.querySelectorAll(".wizard-person")).map((b) => b.textContent);
    expect(personRows).toEqual(["1", "2"]);

    // Person 2 to crew X on B2.
    const choices = () => Array.from(document.querySelectorAll(".assignment-row")) as HTMLElement[];
    type(within(choices()[1]).getByLabelText("Crew"), "X");
    type(within(choices()[1]).getByLabelText("Shift"), "B2");
    expect((within(choices()[1]).getByLabelText("Crew") as HTMLSelectElement).value).toBe("X");

    type(screen.getByLabelText("Pattern"), "weekdays");
    expect(screen.getByText("Work Monday through Friday. Set the start date to a Sunday.")).toBeTruthy();
    const crewLabels = Array.from(document.querySelectorAll(".card input[type=text]")).map((i) => (i as HTMLInputElement).value);
    expect(crewLabels).toEqual(["A"]);
    expect((screen.getByLabelText("Phase") as HTMLInputElement).value).toBe("0");
    // X is gone: the row shows the first crew, and keeps the chosen shift.
    expect((within(choices()[1]).getByLabelText("Crew") as HTMLSelectElement).value).toBe("A");
    expect((within(choices()[1]).getByLabelText("Shift") as HTMLSelectElement).value).toBe("B2");

    click("Next");
    click("Finish");
    await waitFor(() => expect(savedDatasets(storage)).toHaveLength(1));
    const [saved] = savedDatasets(storage)[0];
    expect(saved.rotations[0].name).toBe("Fixed weekdays (Mon\u2013Fri)");
    expect(saved.assignments.map((a) => [a.personId, a.shiftId, a.crewLabel, a.phase])).toEqual([
      [1, 1, "A", 0],
      [2, 3, "A", 0],
    ]);
  });

  it("a full-timer whose chosen code was removed shows the first code, and a crew change keeps that code", async () => {
    const storage = new FakeStorage(emptyDataset());
    await open(storage);
    goTo("People");
    fillIds("1", "2", "3");
    goTo("Rotation");
    const shiftOf = (row: number) => within(document.querySelectorAll<HTMLElement>(".assignment-row")[row]).getByLabelText("Shift");
    const crewOf = (row: number) => within(document.querySelectorAll<HTMLElement>(".assignment-row")[row]).getByLabelText("Crew");
    type(shiftOf(0), "C");
    type(shiftOf(1), "C");
    click("Back");
    click("Back");
    fireEvent.click(screen.getAllByRole("button", { name: "Remove" })[3]);
    goTo("Rotation");
    expect([(shiftOf(0) as HTMLSelectElement).value, (shiftOf(1) as HTMLSelectElement).value]).toEqual(["A", "A"]);
    // Person 1 is changed again and takes the code the row shows; person 2 keeps the removed code and gets no assignment.
    type(crewOf(0), "X");
    goTo("Preview");
    click("Finish");
    await waitFor(() => expect(savedDatasets(storage)).toHaveLength(1));
    const [saved] = savedDatasets(storage)[0];
    expect(saved.assignments.map((a) => [a.personId, a.shiftId, a.crewLabel, a.phase])).toEqual([[1, 1, "X", 7]]);
  });

  it("reads phases as whole numbers and names unnamed crews", async () => {
    const storage = new FakeStorage(emptyDataset());
    await open(storage);
    goTo("People");
    fillIds("1", "2", "3");
    goTo("Rotation");
    click("Add crew");
    const phases = fields("Phase") as HTMLInputElement[];
    type(phases[1], "");
    expect(phases[1].value).toBe("");
    type(phases[2], "-3.7");
    const crewOptions = Array.from((document.querySelector(".assignment-row select") as HTMLSelectElement).options);
    expect(crewOptions.map((o) => [o.value, o.textContent])).toEqual([
      ["Y", "Y"],
      ["X", "X"],
      ["", "(unnamed)"],
    ]);
    const choices = Array.from(document.querySelectorAll(".assignment-row")) as HTMLElement[];
    type(within(choices[0]).getByLabelText("Crew"), "X");
    type(within(choices[1]).getByLabelText("Crew"), "");

    click("Next");
    click("Finish");
    await waitFor(() => expect(savedDatasets(storage)).toHaveLength(1));
    const [saved] = savedDatasets(storage)[0];
    expect(saved.assignments.map((a) => [a.personId, a.crewLabel, a.phase])).toEqual([
      [1, "X", 0],
      [2, null, -3],
    ]);
  });

  it("adds weekday rules for the first keyed person on Wednesday, with a shift only while working", async () => {
    const storage = new FakeStorage(emptyDataset());
    await open(storage);
    click("Next");
    type(fields("Code")[0], "  ");
    click("Next");
    type(fields("Name")[1], "Bo");
    goTo("Rotation");
    click("Add rule");
    const rule = () => document.querySelectorAll(".card > .row")[document.querySelectorAll(".card > .row").length - 1] as HTMLElement;
    const person = within(rule()).getByLabelText("Person") as HTMLSelectElement;
    expect(Array.from(person.options).map((o) => [o.value, o.textContent])).toEqual([["Bo", "Bo"]]);
    expect(person.value).toBe("Bo");
    expect((within(rule()).getByLabelText("Weekday") as HTMLSelectElement).value).toBe("3");
    expect((within(rule()).getByLabelText("Rule") as HTMLSelectElement).value).toBe("always_works");
    expect((within(rule()).getByLabelText("Shift") as HTMLSelectElement).value).toBe("B");
    type(within(rule()).getByLabelText("Rule"), "always_off");
    expect(within(rule()).queryByLabelText("Shift")).toBeNull();
    type(within(rule()).getByLabelText("Weekday"), "0");

    // Showing by ID, Bo (no ID) is dropped, so the rule goes with him; give him an ID and it stays.
    goTo("Preview");
    click("Back");
    click("Back");
    type(fields("ID")[1], "12");
    click("Next");
    type((within(rule()).getByLabelText("Person") as HTMLSelectElement), "12");
    goTo("Preview");
    click("Finish");
    await waitFor(() => expect(savedDatasets(storage)).toHaveLength(1));
    const [saved] = savedDatasets(storage)[0];
    expect(saved.weekdayRules).toEqual([
      { id: 1, personId: 1, weekday: 0, kind: "always_off", shiftId: null, effectiveFrom: "2026-03-01", effectiveTo: null },
    ]);
  });
});

describe("SetupWizard first run", () => {
  it("finishes with the built dataset, clearing saved months, and shows the month view", async () => {
    const ask = vi.spyOn(window, "confirm");
    const storage = new FakeStorage(emptyDataset());
    const handle = await open(storage);
    goTo("People");
    fillIds("1", "2", "3");
    goTo("Preview");
    click("Finish");
    await waitFor(() => expect(document.querySelector(".rail")).not.toBeNull());

    expect(ask).not.toHaveBeenCalled();
    const [[saved, options]] = savedDatasets(storage);
    expect(options).toEqual({ clearMonths: true, skipBackup: true });
    expect(saved.settings.wizardDone).toBe(true);
    expect(saved.shifts.map((s) => [s.id, s.code])).toEqual([[1, "A"], [2, "B"], [3, "B2"], [4, "C"]]);
    expect(saved.people.map((p) => [p.id, p.badge, p.employment])).toEqual([[1, "1", "full"], [2, "2", "full"], [3, "3", "part"]]);
    expect(saved.rotations).toEqual([
      { id: 1, name: "2-2-3 (Pitman)", cycleLengthDays: 14, pattern: "10001100111001", anchorDate: "2026-03-01" },
    ]);
    expect(saved.assignments.map((a) => [a.id, a.personId, a.shiftId, a.crewLabel, a.phase])).toEqual([
      [1, 1, 1, "Y", 0],
      [2, 2, 1, "Y", 0],
    ]);
    expect(handle.state().data).toEqual(saved);
    expect(handle.state().view).toBe("month");
    expect(document.querySelector(".wizard")).toBeNull();
  });

  it("refuses duplicate codes until the wizard closes and saves nothing", async () => {
    const storage = new FakeStorage(emptyDataset());
    await open(storage);
    click("Next");
    type(fields("Code")[1], " A ");
    goTo("Preview");
    // The preview shows both as shift A.
    const sheet = document.querySelector(".print-sheet")!;
    const lines = Array.from(sheet.querySelectorAll('[data-date="2026-03-02"] .day-line')).map((l) => l.textContent);
    expect(lines).toEqual(["Open A", "Open A", "Open B2", "Open C"]);
    click("Finish");
    expect(document.querySelector(".card > p.error-text:first-child")!.textContent).toBe("Shift codes have to be unique.");
    click("Back");
    click("Back");
    expect(document.querySelector(".card > p.error-text")!.textContent).toBe("Shift codes have to be unique.");
    await act(async () => undefined);
    expect(storage.opsCalled()).not.toContain("saveDataset");
  });

  it("refuses an ID used twice, even on a row that is dropped for having no name", async () => {
    const storage = new FakeStorage(emptyDataset());
    await open(storage);
    type(screen.getByLabelText("Show people on the schedule by"), "name");
    goTo("People");
    fillIds("4", "4");
    type(fields("Name")[1], "Ann");
    goTo("Preview");
    click("Finish");
    expect(screen.getByText("IDs have to be unique.")).toBeTruthy();
    await act(async () => undefined);
    expect(storage.opsCalled()).not.toContain("saveDataset");
  });

  it.each([
    ["spaces only", "   ", "   "],
    ["nothing", "", "Schedule"],
  ])("skips with a subtitle of %s, the default shifts and no rotation", async (_, subtitle, stored) => {
    const storage = new FakeStorage(emptyDataset());
    const handle = await open(storage);
    type(screen.getByLabelText("Subtitle"), subtitle);
    type(screen.getByLabelText("Paper"), "legal");
    type(screen.getByLabelText("Show people on the schedule by"), "name");
    click("Next");
    type(fields("Code")[0], "Z");
    click("Back");
    click("Skip for now");
    await waitFor(() => expect(handle.state().view).toBe("month"));
    const [[saved, options]] = savedDatasets(storage);
    expect(options).toEqual({ clearMonths: true, skipBackup: true });
    expect(saved.settings).toMatchObject({ wizardDone: true, subtitle: stored, paper: "legal", showPeopleBy: "id" });
    expect(saved.shifts.map((s) => s.code)).toEqual(["A", "B", "B2", "C"]);
    expect([saved.rotations, saved.people, saved.assignments]).toEqual([[], [], []]);
    await waitFor(() => expect(document.querySelector(".rail")).not.toBeNull());
  });

  it("stays open with its answers and no message when the save is refused", async () => {
    const storage = new FakeStorage(emptyDataset());
    const handle = await open(storage);
    type(screen.getByLabelText("Subtitle"), "Night desk");
    goTo("Preview");
    storage.failNext("saveDataset", "disk full");
    click("Finish");
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(1));
    await act(async () => undefined);
    expect(document.querySelector(".wizard")).not.toBeNull();
    expect(document.querySelector(".error-text")).toBeNull();
    expect(handle.state().data.settings.wizardDone).toBe(false);
    expect(document.querySelector(".steps span.on")!.textContent).toBe("5. Preview");
    goTo("Preview");
    click("Back");
    click("Back");
    click("Back");
    click("Back");
    expect((screen.getByLabelText("Subtitle") as HTMLInputElement).value).toBe("Night desk");
  });
});

describe("SetupWizard reopened", () => {
  async function reopened() {
    const data = existing();
    const storage = new FakeStorage(data);
    storage.months = { "2026-03": { month: "2026-03", builtAt: "2026-03-02T08:00:00.000Z", frozen: true, built: buildMonth(data, "2026-03") } };
    const handle = await open(storage, "/#/wizard");
    return { storage, handle };
  }

  /** Sets up Ann with the ID 1 and presses Finish; the question answers asynchronously, as the desktop's does. */
  async function finishReopened(answer: boolean) {
    const ask = vi.spyOn(window, "confirm").mockImplementation(() => Promise.resolve(answer) as unknown as boolean);
    const opened = await reopened();
    goTo("People");
    fillIds("1");
    type(fields("Name")[0], "Ann");
    goTo("Preview");
    click("Finish");
    return { ask, ...opened };
  }

  it("starts from the current page settings and none of the records, and Cancel goes back to the settings", async () => {
    const { storage, handle } = await reopened();
    expect((screen.getByLabelText("Subtitle") as HTMLInputElement).value).toBe("Ward 4");
    expect((screen.getByLabelText("Paper") as HTMLSelectElement).value).toBe("legal");
    expect((screen.getByLabelText("Show people on the schedule by") as HTMLSelectElement).value).toBe("name");
    expect(screen.getByText("First-run setup")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Skip for now" })).toBeNull();
    click("Next");
    expect(fields("Code").map((f) => f.value)).toEqual(["A", "B", "B2", "C"]);
    click("Back");
    click("Cancel");
    expect(handle.state().view).toBe("settings");
    expect(document.querySelector(".wizard")).toBeNull();
    expect(storage.opsCalled()).not.toContain("saveDataset");
  });

  it("asks before replacing and does nothing on Cancel", async () => {
    const { ask, storage, handle } = await finishReopened(false);
    await waitFor(() => expect(ask).toHaveBeenCalledWith(REPLACE_QUESTION));
    await act(async () => undefined);
    expect(storage.opsCalled()).not.toContain("saveDataset");
    expect(handle.state().view).toBe("wizard");
    expect(document.querySelector(".steps span.on")!.textContent).toBe("5. Preview");
    expect(Object.keys(handle.state().months)).toEqual(["2026-03"]);
  });

  it("replaces everything and clears saved months after OK", async () => {
    const { ask, storage, handle } = await finishReopened(true);
    await waitFor(() => expect(handle.state().view).toBe("month"));
    expect(ask).toHaveBeenCalledTimes(1);
    const [[saved, options]] = savedDatasets(storage);
    expect(options).toEqual({ clearMonths: true, skipBackup: true });
    expect(saved.people.map((p) => [p.badge, p.name])).toEqual([["1", "Ann"]]);
    expect(saved.settings).toMatchObject({ subtitle: "Ward 4", paper: "legal", showPeopleBy: "name", backupFolder: null });
    expect(handle.state().months).toEqual({});
    expect(handle.state().data).toEqual(saved);
  });

  it("does not ask when the IDs are refused", async () => {
    const ask = vi.spyOn(window, "confirm");
    await reopened();
    goTo("People");
    fillIds("1", "1");
    goTo("Preview");
    click("Finish");
    expect(screen.getByText("IDs have to be unique.")).toBeTruthy();
    expect(ask).not.toHaveBeenCalled();
  });
});
