// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyDataset } from "../../engine";
import type { Assignment, Dataset, Person, WeekdayRule } from "../../engine/types";
import { FakeStorage } from "../../state/testing/fakeStorage";
import { renderReadyView, savesSettled } from "../../state/testing/renderProvider";
import { PeopleView } from "./PeopleView";

const person = (id: number, badge: string, name: string | null, extra: Partial<Person> = {}): Person => ({
  id,
  badge,
  name,
  employment: "full",
  active: true,
  notes: null,
  ...extra,
});

const assignment = (id: number, personId: number, extra: Partial<Assignment> = {}): Assignment => ({
  id,
  personId,
  rotationId: 1,
  shiftId: 1,
  phase: 0,
  crewLabel: "Y",
  effectiveFrom: "2026-01-01",
  effectiveTo: null,
  ...extra,
});

const rule = (id: number, personId: number, extra: Partial<WeekdayRule> = {}): WeekdayRule => ({
  id,
  personId,
  weekday: 3,
  kind: "always_off",
  shiftId: 1,
  effectiveFrom: "2026-01-01",
  effectiveTo: null,
  ...extra,
});

// Ann (ID 10) works the one rotation; Bob (ID 2) is free; Cy has no ID.
function team(edit: (d: Dataset) => void = () => undefined): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  d.people = [person(1, "10", "Ann"), person(2, "2", "Bob", { employment: "part" }), person(3, "~3", "Cy")];
  d.shifts = [
    { id: 1, code: "D", label: "Day", startTime: null, endTime: null, printOrder: 1, active: true },
    { id: 2, code: "N", label: "Night", startTime: null, endTime: null, printOrder: 2, active: false },
  ];
  d.rotations = [{ id: 1, name: "Every day", cycleLengthDays: 1, pattern: "1", anchorDate: "2026-01-04" }];
  d.assignments = [assignment(1, 1)];
  edit(d);
  return d;
}

async function peopleScreen(data: Dataset) {
  const storage = new FakeStorage(data);
  const handle = await renderReadyView(storage, <PeopleView />);
  await waitFor(() => expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("People"));
  /** The dataset of the latest save, once the queue has sent `count` saves. */
  const saved = async (count: number) => {
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(count));
    return storage.callsOf("saveDataset")[count - 1][0] as Dataset;
  };
  return { ...handle, storage, saved };
}

const rosterRows = () =>
  Array.from(document.querySelectorAll("table.roster tbody tr")).map((row) =>
    Array.from(row.querySelectorAll("td")).map((cell) => cell.textContent),
  );

const field = (label: string, scope: HTMLElement = document.body) => within(scope).getByLabelText(label) as HTMLInputElement;
const addForm = () => document.querySelector(".split > .card") as HTMLElement;
const editor = () => document.querySelector(".person-editor") as HTMLElement;
const editorHeading = () => editor().querySelector("h2")?.textContent;
const roster = () => document.querySelector("table.roster") as HTMLElement;
const clickRow = (cellText: string) => fireEvent.click(within(roster()).getAllByText(cellText)[0]);
const editorHint = "Select a person to edit assignments and weekday rules. Dates are inclusive.";

function typeAndAdd(id: string, name: string, employment?: "full" | "part") {
  const form = addForm();
  fireEvent.change(within(form).getAllByRole("textbox")[0], { target: { value: id } });
  fireEvent.change(within(form).getAllByRole("textbox")[1], { target: { value: name } });
  if (employment) fireEvent.change(within(form).getByLabelText("Employment"), { target: { value: employment } });
  fireEvent.click(within(form).getByRole("button", { name: "Add" }));
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("PeopleView roster and add form", () => {
  it("lists everyone by shown ID in natural order and opens the first person of the dataset", async () => {
    await peopleScreen(team((d) => (d.people[2].active = false)));
    expect(rosterRows()).toEqual([
      ["2", "Bob", "Part-time", "Active"],
      ["10", "Ann", "Full-time", "Active"],
      ["—", "Cy", "Full-time", "Inactive"],
    ]);
    expect(editorHeading()).toBe("10");
    expect(document.querySelector("tr.selected td")?.textContent).toBe("10");
    expect(field("ID (required)")).toBeTruthy();
    expect(field("Name", addForm())).toBeTruthy();
  });

  it("sorts by name once the setting says so", async () => {
    const { state } = await peopleScreen(team());
    await state().update((d) => (d.settings.showPeopleBy = "name"));
    await waitFor(() => expect(rosterRows().map((r) => r[1])).toEqual(["Ann", "Bob", "Cy"]));
    expect(field("Name (required)")).toBeTruthy();
    expect(field("ID", addForm())).toBeTruthy();
    expect(editorHeading()).toBe("Ann");
  });

  it("selects a person by a click anywhere on the row", async () => {
    await peopleScreen(team());
    clickRow("Part-time");
    expect(document.querySelector("tr.selected td")?.textContent).toBe("2");
    expect(field("Name", editor()).value).toBe("Bob");
  });

  it("shows the empty roster's hints with the head row", async () => {
    await peopleScreen(team((d) => (d.people = [])));
    expect(screen.getAllByRole("columnheader").map((th) => th.textContent)).toEqual(["ID", "Name", "Type", "Status"]);
    expect(screen.getByText("No one is on the roster yet.")).toBeTruthy();
    expect(screen.getByText(editorHint)).toBeTruthy();
  });

  it.each([
    { by: "name", id: "", name: " Dee ", annBadge: "10", badge: "~4", stored: "Dee", row: ["—", "Dee", "Part-time", "Active"] },
    { by: "id", id: " 7 ", name: "", annBadge: "10", badge: "7", stored: null, row: ["7", "—", "Part-time", "Active"] },
    { by: "id", id: "a10", name: "", annBadge: "A10", badge: "a10", stored: null, row: ["a10", "—", "Part-time", "Active"] },
  ])("by $by adds ID $id and name $name as badge $badge beside ID $annBadge", async ({ by, id, name, annBadge, badge, stored, row }) => {
    const { saved } = await peopleScreen(
      team((d) => {
        d.settings.showPeopleBy = by;
        d.people[0].badge = annBadge;
      }),
    );
    typeAndAdd(id, name, "part");
    const data = await saved(1);
    expect(data.people[3]).toEqual({ id: 4, badge, name: stored, employment: "part", active: true, notes: null });
    expect(rosterRows()).toContainEqual(row);
    expect(document.querySelector("tr.selected")?.textContent).toBe(row.join(""));
    const form = addForm();
    expect(within(form).getAllByRole("textbox").map((box) => (box as HTMLInputElement).value)).toEqual(["", ""]);
    expect((within(form).getByLabelText("Employment") as HTMLSelectElement).value).toBe("part");
  });

  it.each([
    { what: "an ID already shown", by: "id", id: "10", name: "Dee" },
    { what: "the same ID with blanks", by: "name", id: " 2 ", name: "Dee" },
    { what: "no ID when required", by: "id", id: "  ", name: "Dee" },
    { what: "no name when required", by: "name", id: "5", name: " " },
  ])("adds nothing for $what and keeps the texts", async ({ by, id, name }) => {
    const { storage, state } = await peopleScreen(team((d) => (d.settings.showPeopleBy = by)));
    typeAndAdd(id, name);
    await savesSettled();
    expect(storage.callsOf("saveDataset")).toHaveLength(0);
    expect(state().data.people).toHaveLength(3);
    expect(within(addForm()).getAllByRole("textbox").map((box) => (box as HTMLInputElement).value)).toEqual([id, name]);
  });
});

describe("PersonEditor fields and actions", () => {
  it("stores the ID trimmed at once and the placeholder when cleared", async () => {
    const { saved } = await peopleScreen(team());
    const id = field("ID", editor());
    fireEvent.change(id, { target: { value: "10 " } });
    expect((await saved(1)).people[0].badge).toBe("10");
    expect(id.value).toBe("10");
    fireEvent.change(id, { target: { value: "" } });
    expect((await saved(2)).people[0].badge).toBe("~1");
    expect(id.value).toBe("");
    expect(editorHeading()).toBe("Ann");
  });

  it("keeps an ID that another person has in its box only, flagged, until the text is unique", async () => {
    const { saved, state } = await peopleScreen(team());
    const id = field("ID", editor());
    fireEvent.focus(id);
    fireEvent.change(id, { target: { value: "2 " } });
    expect(id.value).toBe("2 ");
    expect(within(editor()).getByText("Another person has this ID.")).toBeTruthy();
    expect(state().data.people[0].badge).toBe("10");

    // Later edits are saved with the stored ID, so the store never sees two people with one ID.
    fireEvent.change(field("Name", editor()), { target: { value: "Ann B" } });
    expect((await saved(1)).people.map((p) => p.badge)).toEqual(["10", "2", "~3"]);
    expect(id.value).toBe("2 ");

    fireEvent.change(id, { target: { value: "21" } });
    expect((await saved(2)).people[0]).toMatchObject({ badge: "21", name: "Ann B" });
    expect(within(editor()).queryByText("Another person has this ID.")).toBeNull();

    fireEvent.change(id, { target: { value: "2" } });
    fireEvent.blur(id);
    expect(id.value).toBe("21");
    expect(within(editor()).queryByText("Another person has this ID.")).toBeNull();
    expect(state().data.people[0].badge).toBe("21");
  });

  it("writes name, employment and notes as typed, and null for an empty box", async () => {
    const { saved } = await peopleScreen(team());
    fireEvent.change(field("Name", editor()), { target: { value: " Ann B " } });
    await savesSettled();
    fireEvent.change(field("Employment", editor()), { target: { value: "part" } });
    await savesSettled();
    fireEvent.change(field("Notes", editor()), { target: { value: "nights only\n" } });
    expect((await saved(3)).people[0]).toEqual({ ...team().people[0], name: " Ann B ", employment: "part", notes: "nights only\n" });
    fireEvent.change(field("Name", editor()), { target: { value: "" } });
    await savesSettled();
    fireEvent.change(field("Notes", editor()), { target: { value: "" } });
    expect((await saved(5)).people[0]).toMatchObject({ name: null, notes: null });
    expect(rosterRows()[1]).toEqual(["10", "—", "Part-time", "Active"]);
  });

  it("deactivates and activates again, keeping the person on the roster", async () => {
    const { saved } = await peopleScreen(team());
    fireEvent.click(within(editor()).getByRole("button", { name: "Deactivate" }));
    expect((await saved(1)).people[0].active).toBe(false);
    expect(rosterRows()[1]).toEqual(["10", "Ann", "Full-time", "Inactive"]);
    fireEvent.click(within(editor()).getByRole("button", { name: "Activate" }));
    expect((await saved(2)).people[0].active).toBe(true);
    expect(within(editor()).getByRole("button", { name: "Deactivate" })).toBeTruthy();
  });

  it.each([
    { what: "an assignment", edit: (d: Dataset) => (d.assignments = [assignment(1, 2)]) },
    { what: "a weekday rule", edit: (d: Dataset) => (d.weekdayRules = [rule(1, 2)]) },
    {
      what: "a time-off entry",
      edit: (d: Dataset) => (d.timeOff = [{ id: 1, personId: 2, typeId: 1, startDate: "2026-02-01", endDate: "2026-02-01", note: null }]),
    },
    {
      what: "a day override",
      edit: (d: Dataset) => (d.overrides = [{ id: 1, date: "2026-02-01", shiftId: 1, personId: 2, kind: "fill", note: null }]),
    },
  ])("offers no Delete while $what names the person", async ({ edit }) => {
    await peopleScreen(team((d) => (d.assignments = [], edit(d))));
    clickRow("Bob");
    expect(within(editor()).getByRole("button", { name: "Deactivate" })).toBeTruthy();
    expect(within(editor()).queryByRole("button", { name: "Delete" })).toBeNull();
  });

  it("offers Delete once the last assignment is removed; Delete removes only the person", async () => {
    const { saved } = await peopleScreen(team((d) => (d.eventExceptions = [{ eventId: 1, date: "2026-02-02" }])));
    expect(within(editor()).queryByRole("button", { name: "Delete" })).toBeNull();
    fireEvent.click(within(editor()).getByRole("button", { name: "Remove" }));
    const afterRemove = await saved(1);
    expect(afterRemove.assignments).toEqual([]);
    const ask = vi.spyOn(window, "confirm");
    fireEvent.click(within(editor()).getByRole("button", { name: "Delete" }));
    const afterDelete = await saved(2);
    expect(ask).not.toHaveBeenCalled();
    expect(afterDelete).toEqual({ ...afterRemove, people: afterRemove.people.slice(1) });
    expect(screen.getByText(editorHint)).toBeTruthy();
    expect(document.querySelector("tr.selected")).toBeNull();
    expect(rosterRows().map((r) => r[1])).toEqual(["Bob", "Cy"]);
  });

  it("adds an assignment on the first rotation and shift from the first of this year", async () => {
    const { saved } = await peopleScreen(team());
    clickRow("Bob");
    fireEvent.click(within(editor()).getByRole("button", { name: "Add assignment" }));
    const data = await saved(1);
    expect(data.assignments[1]).toEqual(assignment(2, 2, { effectiveFrom: `${new Date().getFullYear()}-01-01` }));
    expect(within(editor()).getAllByRole("button", { name: "Remove" })).toHaveLength(1);
    expect(within(editor()).queryByText("Add a shift and a rotation before assigning this person.")).toBeNull();
  });

  it("adds no assignment without a rotation, keeps the hint, and still saves", async () => {
    const { saved } = await peopleScreen(team((d) => ((d.rotations = []), (d.assignments = []))));
    fireEvent.click(within(editor()).getByRole("button", { name: "Add assignment" }));
    expect((await saved(1)).assignments).toEqual([]);
    expect(within(editor()).getByText("Add a shift and a rotation before assigning this person.")).toBeTruthy();
    expect(within(editor()).queryByRole("button", { name: "Remove" })).toBeNull();
  });

  it("adds a weekday rule without a shift, whose Shift choice shows none until one is picked", async () => {
    const { saved, state } = await peopleScreen(team((d) => ((d.shifts = []), (d.assignments = []))));
    fireEvent.click(within(editor()).getByRole("button", { name: "Add weekday rule" }));
    expect((await saved(1)).weekdayRules).toEqual([rule(1, 1, { shiftId: null, effectiveFrom: `${new Date().getFullYear()}-01-01` })]);
    expect(within(editor()).queryByLabelText("Shift")).toBeNull();
    await state().update((d) => d.shifts.push({ id: 5, code: "E", label: null, startTime: null, endTime: null, printOrder: 1, active: true }));
    fireEvent.change(field("Kind", editor()), { target: { value: "always_works" } });
    const shift = (await waitFor(() => field("Shift", editor()))) as unknown as HTMLSelectElement;
    expect(shift.value).toBe("");
    expect(shift.selectedOptions[0].textContent).toBe("—");
    fireEvent.change(shift, { target: { value: "5" } });
    expect((await saved(4)).weekdayRules[0]).toMatchObject({ kind: "always_works", shiftId: 5 });
    expect(shift.value).toBe("5");
  });
});

describe("refused saves", () => {
  it.each([
    { what: "an added person", act: () => typeAndAdd("D1", "Dee"), shown: () => rosterRows().some((r) => r[1] === "Dee") },
    {
      what: "an edited name",
      act: () => fireEvent.change(field("Name", editor()), { target: { value: "Anna" } }),
      shown: () => field("Name", editor()).value === "Anna" && rosterRows()[1][1] === "Anna",
    },
  ])("keep $what on screen and say nothing", async ({ act, shown }) => {
    const { storage, saved } = await peopleScreen(team());
    storage.failNext("saveDataset", "refused");
    act();
    await saved(1);
    await savesSettled();
    expect(shown()).toBe(true);
    expect(document.querySelector(".error-text")).toBeNull();
  });
});

describe("AssignmentRow", () => {
  async function rowOfAnn(edit: (d: Dataset) => void = () => undefined) {
    const handle = await peopleScreen(team(edit));
    const row = editor().querySelector(".assignment-row") as HTMLElement;
    return { ...handle, row };
  }

  it.each([
    { label: "Phase", value: "", written: { phase: 0 }, shown: "" },
    { label: "Phase", value: "-3", written: { phase: -3 }, shown: "-3" },
    { label: "Crew", value: " B ", written: { crewLabel: " B " }, shown: " B " },
    { label: "Crew", value: "", written: { crewLabel: null }, shown: "" },
    { label: "From", value: "2026-02-01", written: { effectiveFrom: "2026-02-01" }, shown: "2026-02-01" },
    { label: "To", value: "2026-03-31", written: { effectiveTo: "2026-03-31" }, shown: "2026-03-31" },
    { label: "To", value: "", written: { effectiveTo: null }, shown: "" },
    { label: "Shift", value: "2", written: { shiftId: 2 }, shown: "2" },
  ])("$label set to $value writes $written", async ({ label, value, written, shown }) => {
    const { row, saved } = await rowOfAnn((d) => (d.assignments = [assignment(1, 1, { phase: 4, effectiveTo: "2026-12-31" })]));
    fireEvent.change(field(label, row), { target: { value } });
    expect((await saved(1)).assignments[0]).toEqual(assignment(1, 1, { phase: 4, effectiveTo: "2026-12-31", ...written }));
    expect(field(label, row).value).toBe(shown);
  });

  it.each([
    { label: "From", value: "" },
    { label: "Phase", value: "1.5" },
  ])("$label set to $value keeps and shows the stored value", async ({ label, value }) => {
    const { row, state } = await rowOfAnn((d) => (d.assignments = [assignment(1, 1, { phase: 4 })]));
    const before = field(label, row).value;
    fireEvent.change(field(label, row), { target: { value } });
    await savesSettled();
    expect(state().data.assignments[0]).toEqual(assignment(1, 1, { phase: 4 }));
    expect(field(label, row).value).toBe(before);
  });

  it("offers every shift by code, active or not, in dataset order", async () => {
    const { row } = await rowOfAnn();
    const options = Array.from((field("Shift", row) as unknown as HTMLSelectElement).options);
    expect(options.map((o) => [o.textContent, o.value])).toEqual([
      ["D", "1"],
      ["N", "2"],
    ]);
  });
});

describe("WeekdayRuleRow", () => {
  async function ruleOfAnn(stored: WeekdayRule) {
    const handle = await peopleScreen(team((d) => (d.weekdayRules = [stored])));
    const row = editor().querySelectorAll(".assignment-row")[1] as HTMLElement;
    return { ...handle, row };
  }

  it.each([
    { label: "Weekday", value: "0", written: { weekday: 0 } },
    { label: "From", value: "", written: { effectiveFrom: "" } },
    { label: "From", value: "2026-05-01", written: { effectiveFrom: "2026-05-01" } },
    { label: "To", value: "", written: { effectiveTo: null } },
    { label: "To", value: "2026-05-31", written: { effectiveTo: "2026-05-31" } },
    { label: "Shift", value: "2", written: { shiftId: 2 } },
  ])("$label set to $value writes $written", async ({ label, value, written }) => {
    const stored = rule(1, 1, { kind: "always_works", effectiveTo: "2026-12-31" });
    const { row, saved } = await ruleOfAnn(stored);
    fireEvent.change(field(label, row), { target: { value } });
    expect((await saved(1)).weekdayRules).toEqual([{ ...stored, ...written }]);
    expect(field(label, row).value).toBe(value);
  });

  it("names the weekdays Sunday to Saturday", async () => {
    const { row } = await ruleOfAnn(rule(1, 1));
    const options = Array.from((field("Weekday", row) as unknown as HTMLSelectElement).options);
    expect(options.map((o) => `${o.value}:${o.textContent}`)).toEqual([
      "0:Sunday",
      "1:Monday",
      "2:Tuesday",
      "3:Wednesday",
      "4:Thursday",
      "5:Friday",
      "6:Saturday",
    ]);
  });

  it("keeps the shift when the kind goes to always off and back", async () => {
    const { row, saved } = await ruleOfAnn(rule(1, 1, { kind: "always_works", shiftId: 2 }));
    fireEvent.change(field("Kind", row), { target: { value: "always_off" } });
    expect((await saved(1)).weekdayRules[0]).toMatchObject({ kind: "always_off", shiftId: 2 });
    expect(within(row).queryByLabelText("Shift")).toBeNull();
    fireEvent.change(field("Kind", row), { target: { value: "always_works" } });
    expect((await saved(2)).weekdayRules[0]).toMatchObject({ kind: "always_works", shiftId: 2 });
    expect(field("Shift", row).value).toBe("2");
  });

  it("Remove drops only the rule", async () => {
    const { row, saved } = await ruleOfAnn(rule(1, 1));
    fireEvent.click(within(row).getByRole("button", { name: "Remove" }));
    const data = await saved(1);
    expect(data).toEqual({ ...team(), weekdayRules: [] });
    expect(editor().querySelectorAll(".assignment-row")).toHaveLength(1);
  });
});

describe("rotation menu", () => {
  const trigger = () => within(editor()).getByRole("button", { name: /^Rotation: / });

  it("shows the current rotation, opens on a press and closes on a second press only", async () => {
    await peopleScreen(team());
    expect(trigger().getAttribute("aria-label")).toBe("Rotation: Every day");
    expect(trigger().textContent).toBe("Every day");
    expect(trigger().getAttribute("aria-haspopup")).toBe("listbox");
    expect(trigger().getAttribute("aria-expanded")).toBe("false");
    expect(screen.queryByRole("listbox")).toBeNull();

    fireEvent.click(trigger());
    const list = screen.getByRole("listbox", { name: "Rotation" });
    expect(trigger().getAttribute("aria-expanded")).toBe("true");
    const options = within(list).getAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual([
      "2-2-3 (Pitman)",
      "3 on / 4 off, 4 on / 3 off",
      "Week on / week off",
      "4-on-4-off",
      "Fixed weekdays (Mon\u2013Fri)",
      "Every day",
    ]);
    expect(options.map((o) => o.getAttribute("aria-selected"))).toEqual(["false", "false", "false", "false", "false", "true"]);
    expect(options.every((o) => o.tagName === "BUTTON")).toBe(true);

    fireEvent.keyDown(list, { key: "Escape" });
    fireEvent.mouseDown(document.body);
    fireEvent.click(screen.getByRole("heading", { level: 1 }));
    expect(screen.getByRole("listbox", { name: "Rotation" })).toBeTruthy();

    fireEvent.click(trigger());
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(trigger().getAttribute("aria-expanded")).toBe("false");
  });

  it("shows the first option when the assignment's rotation is not in the menu", async () => {
    await peopleScreen(team((d) => (d.assignments = [assignment(1, 1, { rotationId: 42 })])));
    expect(trigger().getAttribute("aria-label")).toBe("Rotation: 2-2-3 (Pitman)");
  });

  it("makes a preset's rotation anchored like the current one, and finds it on the next choice", async () => {
    const { saved } = await peopleScreen(team((d) => d.assignments.push(assignment(2, 1, { rotationId: 1 }))));
    const [first, second] = within(editor()).getAllByRole("button", { name: /^Rotation: / });
    fireEvent.click(first);
    fireEvent.click(screen.getByRole("option", { name: "4-on-4-off" }));
    const made = await saved(1);
    expect(made.rotations[1]).toEqual({ id: 2, name: "4-on-4-off", cycleLengthDays: 8, pattern: "11110000", anchorDate: "2026-01-04" });
    expect(made.assignments.map((a) => a.rotationId)).toEqual([2, 1]);
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(first.getAttribute("aria-label")).toBe("Rotation: 4-on-4-off");

    fireEvent.click(second);
    fireEvent.click(screen.getByRole("option", { name: "4-on-4-off" }));
    const again = await saved(2);
    expect(again.rotations).toHaveLength(2);
    expect(again.assignments.map((a) => a.rotationId)).toEqual([2, 2]);
  });

  it("anchors a made rotation on the assignment's From when there is no rotation at all", async () => {
    const { saved } = await peopleScreen(
      team((d) => {
        d.rotations = [];
        d.assignments = [assignment(1, 1, { rotationId: 9, effectiveFrom: "2026-02-15" })];
      }),
    );
    fireEvent.click(trigger());
    fireEvent.click(screen.getByRole("option", { name: "Week on / week off" }));
    expect((await saved(1)).rotations).toEqual([
      { id: 1, name: "Week on / week off", cycleLengthDays: 14, pattern: "11111110000000", anchorDate: "2026-02-15" },
    ]);
  });

  it("keeps a made rotation when its assignment is removed", async () => {
    const { saved } = await peopleScreen(team());
    fireEvent.click(trigger());
    fireEvent.click(screen.getByRole("option", { name: "2-2-3 (Pitman)" }));
    await saved(1);
    fireEvent.click(within(editor()).getByRole("button", { name: "Remove" }));
    const data = await saved(2);
    expect(data.assignments).toEqual([]);
    expect(data.rotations.map((r) => r.name)).toEqual(["Every day", "2-2-3 (Pitman)"]);
  });
});
