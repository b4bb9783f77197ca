// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyDataset } from "../../engine";
import { assignment, shift } from "../../engine/testkit";
import type { Dataset, Rotation } from "../../engine/types";
import { dropFocusLikeEngines } from "../../fields/focusFixup.testkit";
import { FakeStorage } from "../../state/testing/fakeStorage";
import { renderReadyView, savesSettled } from "../../state/testing/renderProvider";
import { ShiftsView } from "./ShiftsView";

const weekdays: Rotation = { id: 1, name: "Weekdays", cycleLengthDays: 7, pattern: "0111110", anchorDate: "2026-01-04" };

function dataset(edit: (d: Dataset) => void = () => undefined): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  d.shifts = [shift(1, "D", { label: "Day", printOrder: 1 }), shift(2, "N", { label: "Night", printOrder: 2 })];
  d.rotations = [{ ...weekdays }];
  edit(d);
  return d;
}

async function open(data: Dataset) {
  const storage = new FakeStorage(data);
  const handle = await renderReadyView(storage, <ShiftsView />);
  await waitFor(() => expect(screen.getByRole("heading", { name: "Shifts and rotations" })).toBeTruthy());
  return { storage, ...handle };
}

/** The dataset of the latest save, once every queued save has run. */
async function saved(storage: FakeStorage, saves: number): Promise<Dataset> {
  await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(saves));
  return storage.data;
}

const shiftsCard = () => screen.getByRole("heading", { name: "Shifts" }).parentElement as HTMLElement;
const rotationsCard = () => screen.getByRole("heading", { name: "Rotations" }).parentElement as HTMLElement;
const groupHeadings = () => within(shiftsCard()).queryAllByRole("heading", { level: 3 }).map((h) => h.textContent);
const rowCodes = (group: Element) => Array.from(group.querySelectorAll(".shift-row .code"), (c) => c.textContent);
const groups = () => Array.from(shiftsCard().querySelectorAll(".shift-group"));
const summary = (code: string) =>
  Array.from(shiftsCard().querySelectorAll<HTMLButtonElement>(".summary")).find((b) => b.querySelector(".code")?.textContent === code)!;
const field = (name: string, scope: HTMLElement = document.body) => within(scope).getByLabelText(name) as HTMLInputElement;
const type = (input: HTMLInputElement, value: string) => fireEvent.change(input, { target: { value } });
const addCode = () => within(shiftsCard()).getAllByLabelText("Code")[0] as HTMLInputElement;
const rotationNames = () => Array.from(rotationsCard().querySelectorAll(".rotation-item .name"), (n) => n.textContent);
const editorHeading = () => within(rotationsCard()).queryByRole("heading", { level: 2, name: /^Editing:/ })?.textContent ?? null;

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  window.history.replaceState(null, "", "/");
});

describe("ShiftsView shifts", () => {
  it("adds a trimmed new code after every print order, selects it and empties the box; refuses an exact duplicate", async () => {
    const { storage, state } = await open(dataset((d) => d.shifts.push(shift(3, "X", { printOrder: 5, active: false }))));

    type(addCode(), "D");
    fireEvent.click(screen.getByRole("button", { name: "Add shift" }));
    expect(addCode().value).toBe("D");
    expect(state().data.shifts).toHaveLength(3);

    type(addCode(), " d ");
    fireEvent.click(screen.getByRole("button", { name: "Add shift" }));
    expect(addCode().value).toBe("");
    expect((await saved(storage, 1)).shifts[3]).toEqual({
      id: 4, code: "d", label: "d", startTime: null, endTime: null, printOrder: 6, active: true,
    });
    const added = summary("d");
    expect(added.getAttribute("aria-current")).toBe("true");
    expect(added.querySelector(".name")?.textContent).toBe("d");
    expect(rowCodes(groups()[0])).toEqual(["D", "N", "d"]);
    expect(storage.callsOf("saveDataset")).toHaveLength(1);
  });

  it("shows the empty hint until the first shift, which gets print order 1 and Enter adds it", async () => {
    const { storage } = await open(dataset((d) => (d.shifts = [])));
    expect(within(shiftsCard()).getByText("No shifts yet. Add one, then assign people to it.")).toBeTruthy();
    type(addCode(), "A");
    fireEvent.submit(addCode().form!);
    expect((await saved(storage, 1)).shifts).toEqual([
      { id: 1, code: "A", label: "A", startTime: null, endTime: null, printOrder: 1, active: true },
    ]);
    expect(within(shiftsCard()).queryByText(/No shifts yet/)).toBeNull();
  });

  it("selects the first active shift at first and shows each row's code, name, times and status", async () => {
    await open(
      dataset((d) => {
        d.shifts = [
          shift(5, "", { label: null, printOrder: 3, active: false }),
          shift(3, "E", { label: "  Evening ", startTime: "15:00", printOrder: 2 }),
          shift(4, "L", { label: "Late", startTime: "07:00", endTime: "15:00", printOrder: 1 }),
        ];
      }),
    );
    const rows = Array.from(shiftsCard().querySelectorAll(".shift-row"));
    expect(rows.map((row) => Array.from(row.querySelectorAll(".summary > span"), (s) => s.textContent))).toEqual([
      ["L", "Late", "07:00–15:00", "Active"],
      ["E", "Evening", "15:00", "Active"],
      ["—", "Untitled", "No times", "Inactive"],
    ]);
    expect(rows.map((row) => row.className)).toEqual(["shift-row", "shift-row picked", "shift-row inactive"]);
    expect(field("Name", shiftsCard()).value).toBe("  Evening ");
  });

  it("moves a row to the other group when Used in schedule changes, keeping its order and the selection", async () => {
    const { storage } = await open(dataset((d) => d.shifts.push(shift(3, "E", { printOrder: 3 }))));
    expect(groupHeadings()).toEqual([]);

    fireEvent.click(summary("N"));
    fireEvent.click(within(summary("N").parentElement!).getByLabelText("Used in schedule"));
    expect(groupHeadings()).toEqual(["Active", "Inactive"]);
    expect(groups().map(rowCodes)).toEqual([["D", "E"], ["N"]]);
    expect(summary("N").getAttribute("aria-current")).toBe("true");
    expect((await saved(storage, 1)).shifts[1]).toMatchObject({ code: "N", active: false, printOrder: 2 });

    fireEvent.click(within(summary("N").parentElement!).getByLabelText("Used in schedule"));
    expect(groupHeadings()).toEqual([]);
    expect(groups().map(rowCodes)).toEqual([["D", "N", "E"]]);
  });

  it("moves a shift within its own group and disables the moves at the group's ends, the keyboard staying on a move", async () => {
    const { storage } = await open(
      dataset((d) => d.shifts.push(shift(3, "E", { printOrder: 3 }), shift(4, "X", { printOrder: 1, active: false }))),
    );
    const moveUp = () => screen.getByRole("button", { name: "Move up" }) as HTMLButtonElement;
    const moveDown = () => screen.getByRole("button", { name: "Move down" }) as HTMLButtonElement;
    expect([moveUp().disabled, moveDown().disabled]).toEqual([true, false]);

    const undo = dropFocusLikeEngines();
    moveDown().focus();
    fireEvent.click(moveDown());
    expect(document.activeElement).toBe(moveDown());
    // At the group's end Move down is disabled: Move up takes the keyboard.
    fireEvent.click(moveDown());
    expect(document.activeElement).toBe(moveUp());
    undo();
    expect(groups().map(rowCodes)).toEqual([["N", "E", "D"], ["X"]]);
    expect([moveUp().disabled, moveDown().disabled]).toEqual([false, true]);
    const orders = (await saved(storage, 2)).shifts.map((s) => [s.code, s.printOrder]);
    expect(orders).toEqual([["D", 3], ["N", 1], ["E", 2], ["X", 1]]);

    fireEvent.click(summary("X"));
    expect([moveUp().disabled, moveDown().disabled]).toEqual([true, true]);
  });

  it("does not swap two shifts of equal print order", async () => {
    await open(dataset((d) => (d.shifts[1].printOrder = 1)));
    fireEvent.click(screen.getByRole("button", { name: "Move down" }));
    expect(groups().map(rowCodes)).toEqual([["D", "N"]]);
  });

  it("writes the edit fields on every change: texts as typed, empty optional texts as null", async () => {
    const { storage } = await open(dataset());
    const card = shiftsCard();
    type(field("Name", card), " Early ");
    await savesSettled();
    type(field("Start", card), "7am");
    await savesSettled();
    type(field("End", card), "15:00");
    expect(summary("D").textContent).toBe("DEarly7am–15:00Active");
    expect((await saved(storage, 3)).shifts[0]).toMatchObject({ label: " Early ", startTime: "7am", endTime: "15:00" });

    type(field("Name", card), "");
    await savesSettled();
    type(field("Start", card), "");
    expect(summary("D").querySelector(".name")?.textContent).toBe("D");
    expect((await saved(storage, 5)).shifts[0]).toMatchObject({ label: null, startTime: null, endTime: "15:00" });
  });

  it("keeps a code that another shift has in the box only, and saves it once it differs", async () => {
    const { storage, state } = await open(dataset());
    const code = () => field("Code", shiftsCard().querySelector<HTMLElement>(".shift-row.picked")!);

    type(code(), "N");
    expect(code().value).toBe("N");
    expect(code().getAttribute("aria-invalid")).toBe("true");
    expect(screen.getByText("Another shift already uses this code, so it is not saved.")).toBeTruthy();
    expect(state().data.shifts[0].code).toBe("D");
    expect(storage.callsOf("saveDataset")).toHaveLength(0);

    type(code(), "N2 ");
    expect(screen.queryByText(/already uses this code/)).toBeNull();
    expect((await saved(storage, 1)).shifts[0].code).toBe("N2 ");

    type(code(), "");
    expect(summary("—").querySelector(".name")?.textContent).toBe("Day");
    expect((await saved(storage, 2)).shifts[0].code).toBe("");

    type(code(), "N");
    fireEvent.blur(code());
    expect(code().value).toBe("");
  });
});

describe("ShiftsView rotations", () => {
  const rotation = (id: number, name: string, over: Partial<Rotation> = {}): Rotation => ({ ...weekdays, id, name, ...over });

  it("lists rotations with people counts and blurbs, and shows the first in the editor", async () => {
    await open(
      dataset((d) => {
        d.rotations.push(rotation(2, "Crew B", { pattern: "10001100111001", cycleLengthDays: 14 }), rotation(3, "Odd", { pattern: "101" }));
        d.assignments = [
          assignment(1, 1, 1, { rotationId: 2 }),
          assignment(2, 1, 2, { rotationId: 2 }),
          assignment(3, 2, 1, { rotationId: 3 }),
          assignment(4, 3, 1, { rotationId: 3 }),
        ];
      }),
    );
    const items = Array.from(rotationsCard().querySelectorAll(".rotation-item"), (b) => b.textContent);
    expect(items).toEqual([
      "WeekdaysNo oneWork Monday through Friday. Set the start date to a Sunday.",
      "Crew B1 person14 days. Two crews trade places: one works when the other is off.",
      "Odd2 peopleCustom pattern, 3 days.",
    ]);
    expect(editorHeading()).toBe("Editing: Weekdays");
    fireEvent.click(screen.getByRole("button", { name: /^Odd/ }));
    expect(editorHeading()).toBe("Editing: Odd");
    expect(screen.getByText("2 people use this rotation. Remove those assignments before deleting it.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Delete rotation" })).toBeNull();
  });

  it("offers the presets, Blank and Cancel in place of the editor; Cancel or a listed rotation closes it and writes nothing", async () => {
    const { storage } = await open(dataset());
    fireEvent.click(screen.getByRole("button", { name: "New rotation" }));
    const chooser = screen.getByRole("group", { name: "Start from a preset" });
    expect(within(chooser).getAllByRole("button").map((b) => b.querySelector("strong")?.textContent ?? b.textContent)).toEqual([
      "2-2-3 (Pitman)",
      "3 on / 4 off, 4 on / 3 off",
      "Week on / week off",
      "4-on-4-off",
      "Fixed weekdays (Mon–Fri)",
      "Blank",
      "Cancel",
    ]);
    expect(editorHeading()).toBeNull();
    fireEvent.click(within(chooser).getByRole("button", { name: "Cancel" }));
    expect(editorHeading()).toBe("Editing: Weekdays");
    expect(screen.getByRole("button", { name: "New rotation" })).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "New rotation" }));
    fireEvent.click(screen.getByRole("button", { name: /^Weekdays/ }));
    expect(screen.queryByRole("group", { name: "Start from a preset" })).toBeNull();
    expect(editorHeading()).toBe("Editing: Weekdays");
    await act(async () => {});
    expect(storage.callsOf("saveDataset")).toHaveLength(0);
  });

  it("makes numbered copies of a preset anchored at the first rotation's start, and a blank week", async () => {
    const { storage } = await open(dataset((d) => d.rotations.push(rotation(2, "New rotation", { anchorDate: "2020-02-02" }))));
    const choose = (name: RegExp) => {
      fireEvent.click(screen.getByRole("button", { name: "New rotation" }));
      fireEvent.click(within(screen.getByRole("group", { name: "Start from a preset" })).getByRole("button", { name }));
    };
    choose(/^2-2-3 \(Pitman\)/);
    expect(editorHeading()).toBe("Editing: 2-2-3 (Pitman)");
    await savesSettled();
    choose(/^2-2-3 \(Pitman\)/);
    await savesSettled();
    choose(/^Blank/);
    expect(editorHeading()).toBe("Editing: New rotation (2)");
    expect(within(rotationsCard()).getByRole("button", { current: true }).textContent).toBe("New rotation (2)No oneCustom pattern, 7 days.");
    const rotations = (await saved(storage, 3)).rotations;
    expect(rotations.slice(2)).toEqual([
      { id: 3, name: "2-2-3 (Pitman)", cycleLengthDays: 14, pattern: "10001100111001", anchorDate: "2026-01-04" },
      { id: 4, name: "2-2-3 (Pitman) (2)", cycleLengthDays: 14, pattern: "10001100111001", anchorDate: "2026-01-04" },
      { id: 5, name: "New rotation (2)", cycleLengthDays: 7, pattern: "0000000", anchorDate: "2026-01-04" },
    ]);
  });

  it("anchors the first rotation ever at January 1 of the current year", async () => {
    const { storage, state } = await open(dataset((d) => (d.rotations = [])));
    expect(within(rotationsCard()).getByText("No rotations yet.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "New rotation" }));
    fireEvent.click(screen.getByRole("button", { name: /^4-on-4-off/ }));
    expect((await saved(storage, 1)).rotations[0].anchorDate).toBe(`${state().today.slice(0, 4)}-01-01`);
    expect(within(rotationsCard()).queryByText("No rotations yet.")).toBeNull();
  });

  it("edits name and start date; clearing the date writes nothing", async () => {
    const { storage } = await open(dataset());
    const editor = rotationsCard();
    type(field("Name", editor), "   ");
    expect(editorHeading()).toBe("Editing: Untitled rotation");
    await savesSettled();
    type(field("Name", editor), " Office ");
    expect(editorHeading()).toBe("Editing: Office");
    await savesSettled();
    type(field("Start date (day 1 of the cycle)", editor), "2026-02-01");
    type(field("Start date (day 1 of the cycle)", editor), "");
    expect((await saved(storage, 3)).rotations[0]).toMatchObject({ name: " Office ", anchorDate: "2026-02-01" });
    await act(async () => {});
    expect(storage.callsOf("saveDataset")).toHaveLength(3);
  });

  it.each([
    ["10", 10, "0111110000"],
    ["", 1, "0"],
    ["0", 1, "0"],
    ["99", 56, "0111110".padEnd(56, "0")],
    ["2.5", 2, "01"],
  ])("Length %j gives %i days and the pattern cut or padded", async (typed, n, pattern) => {
    const { state } = await open(dataset());
    type(field("Length (1–56 days)"), typed);
    expect(state().data.rotations[0]).toMatchObject({ cycleLengthDays: n, pattern });
    expect(within(screen.getByRole("group", { name: "Work days" })).getAllByRole("button")).toHaveLength(n);
  });

  it("types a length keystroke by keystroke from the pattern the box was entered with", async () => {
    const { state } = await open(dataset());
    const length = field("Length (1–56 days)");
    fireEvent.focus(length);
    for (const typed of ["", "1", "10"]) type(length, typed);
    expect(state().data.rotations[0].pattern).toBe("0111110000");
    type(length, "7");
    expect(state().data.rotations[0].pattern).toBe("0111110");
    type(length, "3");
    fireEvent.blur(length);
    expect(length.value).toBe("3");
    fireEvent.focus(length);
    type(length, "5");
    expect(state().data.rotations[0]).toMatchObject({ cycleLengthDays: 5, pattern: "01100" });
  });

  it("flips one work day per press", async () => {
    const { storage } = await open(dataset());
    const days = () => within(screen.getByRole("group", { name: "Work days" })).getAllByRole("button");
    expect(days().map((d) => [d.textContent, d.getAttribute("aria-pressed"), d.className])).toEqual([
      ["1", "false", ""],
      ["2", "true", "on"],
      ["3", "true", "on"],
      ["4", "true", "on"],
      ["5", "true", "on"],
      ["6", "true", "on"],
      ["7", "false", ""],
    ]);
    fireEvent.click(days()[0]);
    fireEvent.click(days()[3]);
    expect((await saved(storage, 2)).rotations[0].pattern).toBe("1110110");
    expect(days()[0].getAttribute("aria-pressed")).toBe("true");
    expect(rotationsCard().querySelector(".rotation-item .help")?.textContent).toBe("Custom pattern, 7 days.");
  });

  it("shows the phase hint under the work days", async () => {
    await open(dataset());
    expect(
      screen.getByText(
        "Dark days are work days. Phase: which day of the cycle this person starts on; use it to offset crews. For 2-2-3 (Pitman), one crew uses 0 and the other uses 7.",
      ),
    ).toBeTruthy();
  });

  it("guards delete by people on the rotation and by the question, then shows the first remaining rotation", async () => {
    const { storage, state } = await open(
      dataset((d) => {
        d.rotations.push(rotation(2, "  Night crew "), rotation(3, ""));
        d.assignments = [assignment(1, 1, 1, { rotationId: 2 }), assignment(2, 1, 2, { rotationId: 2 })];
      }),
    );
    fireEvent.click(screen.getByRole("button", { name: /^Night crew/ }));
    expect(screen.getByText("1 person uses this rotation. Remove those assignments before deleting it.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Delete rotation" })).toBeNull();

    await act(() => state().update((d) => (d.assignments = [])));
    const ask = vi.spyOn(window, "confirm").mockReturnValueOnce(false);
    fireEvent.click(screen.getByRole("button", { name: "Delete rotation" }));
    expect(ask).toHaveBeenCalledWith("Delete Night crew? No one is assigned to it.");
    await act(async () => {});
    expect(state().data.rotations).toHaveLength(3);

    let answer!: (ok: boolean) => void;
    ask.mockReturnValueOnce(new Promise<boolean>((resolve) => (answer = resolve)) as unknown as boolean);
    fireEvent.click(screen.getByRole("button", { name: "Delete rotation" }));
    await act(async () => {});
    expect(state().data.rotations).toHaveLength(3);
    await act(async () => answer(true));
    expect(rotationNames()).toEqual(["Weekdays", ""]);
    expect(editorHeading()).toBe("Editing: Weekdays");
    expect((await saved(storage, 2)).rotations.map((r) => r.id)).toEqual([1, 3]);

    fireEvent.click(screen.getByRole("button", { name: /^No one/ }));
    ask.mockReturnValueOnce(true);
    fireEvent.click(screen.getByRole("button", { name: "Delete rotation" }));
    expect(ask).toHaveBeenLastCalledWith("Delete this rotation? No one is assigned to it.");
    await waitFor(() => expect(rotationNames()).toEqual(["Weekdays"]));
  });

  it("does not delete when someone was put on the rotation while the question was open", async () => {
    const { state } = await open(dataset());
    let answer!: (ok: boolean) => void;
    vi.spyOn(window, "confirm").mockReturnValueOnce(new Promise<boolean>((resolve) => (answer = resolve)) as unknown as boolean);
    fireEvent.click(screen.getByRole("button", { name: "Delete rotation" }));
    await act(() => state().update((d) => d.assignments.push(assignment(1, 1, 1))));
    await act(async () => answer(true));
    expect(rotationNames()).toEqual(["Weekdays"]);
  });

  it("shows no editor once the last rotation is deleted", async () => {
    await open(dataset());
    vi.spyOn(window, "confirm").mockReturnValueOnce(true);
    fireEvent.click(screen.getByRole("button", { name: "Delete rotation" }));
    await waitFor(() => expect(within(rotationsCard()).getByText("No rotations yet.")).toBeTruthy());
    expect(editorHeading()).toBeNull();
  });
});
