// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildMonth, emptyDataset } from "../engine";
import type { Dataset, DayOverride, SavedMonth } from "../engine/types";
import { PagePlatform } from "../platform/testing/PagePlatform";
import { dropFocusLikeEngines } from "../fields/focusFixup.testkit";
import { FakeStorage } from "../state/testing/fakeStorage";
import { renderProvider } from "../state/testing/renderProvider";
import { MonthView } from "./MonthView";

// Ann works D every day; a "remove" override opens 10 March; Bob also works D on 20 March (a conflict).
function team(edit: (d: Dataset) => void = () => undefined): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  d.people = [
    { id: 1, badge: "1", name: "Ann", employment: "full", active: true, notes: null },
    { id: 2, badge: "2", name: "Bob", employment: "part", active: true, notes: null },
    { id: 3, badge: "10", name: "Cy", employment: "part", active: true, notes: null },
    { id: 4, badge: "9", name: "Di", employment: "part", active: true, notes: null },
    { id: 5, badge: "5", name: "Ed", employment: "part", active: false, notes: null },
  ];
  d.shifts = [{ id: 1, code: "D", label: "Day", startTime: null, endTime: null, printOrder: 1, active: true }];
  d.rotations = [{ id: 1, name: "Every day", cycleLengthDays: 1, pattern: "1", anchorDate: "2026-01-01" }];
  d.assignments = [
    { id: 1, personId: 1, rotationId: 1, shiftId: 1, phase: 0, crewLabel: null, effectiveFrom: "2026-01-01", effectiveTo: null },
    { id: 2, personId: 2, rotationId: 1, shiftId: 1, phase: 0, crewLabel: null, effectiveFrom: "2026-03-20", effectiveTo: "2026-03-20" },
  ];
  d.overrides = [{ id: 4, date: "2026-03-10", shiftId: 1, personId: null, kind: "remove", note: "sick" }];
  edit(d);
  return d;
}

function savedCopy(data: Dataset, month: string): SavedMonth {
  return { month, builtAt: "2026-02-27T15:04:05.000Z", frozen: true, built: buildMonth(data, month) };
}

async function monthView(storage: FakeStorage, month = "2026-03") {
  window.history.replaceState(null, "", `/#/print/${month}`);
  const onEditDay = vi.fn();
  const handle = renderProvider(storage, <PagePlatform><MonthView onEditDay={onEditDay} /></PagePlatform>);
  await waitFor(() => expect(handle.state().ready).toBe(true));
  return { ...handle, onEditDay };
}

const statusTexts = (container: HTMLElement) =>
  Array.from(container.querySelectorAll(".status-row span")).map((span) => span.textContent);

const confirmSpy = () => vi.spyOn(window, "confirm");

beforeEach(() => {
  window.history.replaceState(null, "", "/");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("MonthView status row and building", () => {
  it("builds an unsaved month without a question and then reads as saved", async () => {
    const ask = confirmSpy();
    const storage = new FakeStorage(team());
    const { container, state } = await monthView(storage);
    expect(statusTexts(container)).toEqual(["Preview — not saved yet", "1 open slot", "1 other flags"]);

    fireEvent.click(screen.getByRole("button", { name: "Build month" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Rebuild month" })).toBeTruthy());

    expect(ask).not.toHaveBeenCalled();
    expect(storage.callsOf("saveMonth")).toHaveLength(1);
    const builtAt = state().months["2026-03"].builtAt;
    expect(statusTexts(container)).toEqual([
      `Saved ${new Date(builtAt).toLocaleString()}`,
      "1 open slot",
      "1 other flags",
      "Month built and saved. Later edits to rotations will not change it unless you rebuild.",
    ]);
  });

  it("Build month, disabled while it builds, has the keyboard again once built", async () => {
    const undo = dropFocusLikeEngines();
    try {
      const storage = new FakeStorage(team());
      await monthView(storage);
      const release = storage.holdNext("saveMonth");
      const button = screen.getByRole("button", { name: "Build month" }) as HTMLButtonElement;
      button.focus();
      fireEvent.click(button);
      await waitFor(() => expect(button.disabled).toBe(true));
      expect(document.activeElement).toBe(document.body);
      await act(async () => release());
      await waitFor(() => expect(button.textContent).toBe("Rebuild month"));
      expect(document.activeElement).toBe(button);
    } finally {
      undo();
    }
  });

  it("rebuilds a saved month only after OK, also when the answer comes later", async () => {
    const data = team();
    const storage = new FakeStorage(data);
    storage.months = { "2026-03": savedCopy(data, "2026-03") };
    const { container } = await monthView(storage);
    const before = statusTexts(container);

    confirmSpy().mockReturnValueOnce(false);
    fireEvent.click(screen.getByRole("button", { name: "Rebuild month" }));
    await act(async () => {});
    expect(statusTexts(container)).toEqual(before);
    expect(storage.callsOf("saveMonth")).toHaveLength(0);

    let answer!: (ok: boolean) => void;
    const ask = confirmSpy().mockReturnValueOnce(new Promise<boolean>((resolve) => (answer = resolve)) as unknown as boolean);
    fireEvent.click(screen.getByRole("button", { name: "Rebuild month" }));
    expect(ask).toHaveBeenCalledWith(
      "Rebuild March 2026 from the current people, rotations, time off, and overrides? The saved month stays as it is until you do this.",
    );
    await act(async () => {});
    expect(storage.callsOf("saveMonth")).toHaveLength(0);
    await act(async () => answer(true));
    await waitFor(() => expect(statusTexts(container)).toContain("Month rebuilt and saved."));
    expect(storage.callsOf("saveMonth")).toHaveLength(1);
  });

  it.each([
    ["a host refusal (a bare text)", "Database lock was poisoned.", "Could not build the month."],
    ["an error raised in the page", new Error("The browser storage is full."), "The browser storage is full."],
  ])("shows the build failure for %s and enables the button again", async (_name, reason, shown) => {
    const storage = new FakeStorage(team());
    storage.failNext("saveMonth", reason);
    const { container } = await monthView(storage);
    fireEvent.click(screen.getByRole("button", { name: "Build month" }));
    await waitFor(() => expect(statusTexts(container)).toContain(shown));
    expect((screen.getByRole("button", { name: "Build month" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("keeps the build button disabled while a build runs", async () => {
    const storage = new FakeStorage(team());
    const release = storage.holdNext("saveMonth");
    await monthView(storage);
    fireEvent.click(screen.getByRole("button", { name: "Build month" }));
    await waitFor(() => expect((screen.getByRole("button", { name: "Build month" }) as HTMLButtonElement).disabled).toBe(true));
    await act(async () => release());
    await waitFor(() => expect((screen.getByRole("button", { name: "Rebuild month" }) as HTMLButtonElement).disabled).toBe(false));
  });

  it.each([
    ["no open slot", (d: Dataset) => (d.overrides = []), "0 open slots"],
    ["two open slots", (d: Dataset) => d.overrides.push({ ...d.overrides[0], id: 5, date: "2026-03-11" }), "2 open slots"],
  ])("counts %s", async (_name, edit, text) => {
    const { container } = await monthView(new FakeStorage(team(edit)));
    expect(statusTexts(container)[1]).toBe(text);
  });

  it("warns when the saved copy differs from the live build", async () => {
    const data = team();
    const storage = new FakeStorage(data);
    storage.months = { "2026-03": savedCopy(team((d) => (d.overrides = [])), "2026-03") };
    const { container } = await monthView(storage);
    const warning = container.querySelector(".status-row .warn");
    expect(warning?.textContent).toBe("Rules have changed since this save. Rebuild to apply them.");
    // The saved copy is what the screen counts: it has no open slot.
    expect(statusTexts(container)[1]).toBe("0 open slots");
  });
});

describe("MonthView page", () => {
  it("shows the no-people card instead of the grid and the panel, with the status row", async () => {
    const { container, state } = await monthView(new FakeStorage(team((d) => (d.people = []))));
    expect(screen.getByRole("heading", { name: "No people yet" })).toBeTruthy();
    expect(screen.getByText("Add people and a rotation, then build the month.")).toBeTruthy();
    expect(container.querySelector(".month-grid")).toBeNull();
    expect(container.querySelector("aside.panel")).toBeNull();
    expect(container.querySelector(".status-row")).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Add people" }));
    expect(state().view).toBe("people");
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    expect(state().view).toBe("settings");
  });

  it.each([
    ["February 2026", "2026-02", 28, 0, 0],
    ["August 2026, 31 days from a Saturday", "2026-08", 42, 6, 5],
    ["March 2026", "2026-03", 35, 0, 4],
  ])("lays out %s in whole weeks", async (_name, month, cells, before, after) => {
    const { container } = await monthView(new FakeStorage(team()), month);
    const grid = Array.from(container.querySelector(".month-grid")!.children);
    expect(grid).toHaveLength(cells);
    const empty = (el: Element) => el.className === "month-empty";
    expect(grid.slice(0, before).every(empty)).toBe(true);
    expect(grid.slice(grid.length - after).every(empty)).toBe(true);
    expect(grid.filter(empty)).toHaveLength(before + after);
    expect(Array.from(container.querySelectorAll(".dow-row > *")).map((d) => d.textContent)).toEqual([
      "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat",
    ]);
  });

  it("marks each line by its kind and opens the day editor on a click", async () => {
    const data = team((d) => {
      d.overrides.push({ id: 6, date: "2026-03-12", shiftId: 1, personId: 4, kind: "replace", note: null });
      d.timeOffTypes = [{ id: 1, code: "VAC", printLabel: "VAC" }];
      d.timeOff = [{ id: 1, personId: 3, typeId: 1, startDate: "2026-03-12", endDate: "2026-03-12", note: null }];
      d.events = [{ id: 1, title: "Drill", bold: true, startDate: "2026-03-12", endDate: null, recurrence: "none", interval: null, ruleDetail: null }];
    });
    const { container, onEditDay } = await monthView(new FakeStorage(data));
    const lines = (day: number) => {
      const cell = Array.from(container.querySelectorAll(".month-cell")).find((c) => c.querySelector(".num")!.textContent === String(day))!;
      return Array.from(cell.querySelectorAll(".line")).map((line) => [line.className, line.textContent]);
    };
    expect(lines(10)).toEqual([["line left open", "Open D"]]);
    expect(lines(11)).toEqual([["line left", "1 D"]]);
    expect(lines(12)).toEqual([["line left edited", "9 D"], ["line right", "10 VAC"], ["line left bold", "Drill"]]);
    expect(lines(20)).toEqual([["line left conflict", "1 D"]]);

    fireEvent.click(screen.getByRole("button", { name: /^12/ }));
    expect(onEditDay).toHaveBeenCalledWith("2026-03-12");
  });

  it("quotes the open label as stored in the help line", async () => {
    await monthView(new FakeStorage(team()));
    expect(
      screen.getByText("Click a day to edit it. Open slots print as “Open {shift}”. Lines with a brass bar were filled or overridden by hand."),
    ).toBeTruthy();
  });

  it("moves between months and back to the month of today", async () => {
    const { state } = await monthView(new FakeStorage(team()), "2031-01");
    fireEvent.click(screen.getByRole("button", { name: "Previous" }));
    expect(state().month).toBe("2030-12");
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    expect(state().month).toBe("2031-02");
    fireEvent.click(screen.getByRole("button", { name: "This month" }));
    expect(state().month).toBe(state().today.slice(0, 7));
    fireEvent.click(screen.getByRole("button", { name: "Print" }));
    expect(state().view).toBe("print");
  });

  it("says in the browser preview that Save as PDF needs the installed app", async () => {
    await monthView(new FakeStorage(team()));
    fireEvent.click(screen.getByRole("button", { name: "Save as PDF" }));
    await waitFor(() => expect(screen.getByText("Save as PDF writes the file from the installed desktop app.")).toBeTruthy());
  });
});

describe("Open slots panel", () => {
  function panelRow(container: HTMLElement, title: string) {
    const row = Array.from(container.querySelectorAll(".gap-row")).find((r) => r.querySelector("strong")!.textContent === title);
    if (!row) throw new Error(`no row ${title}`);
    return row as HTMLElement;
  }

  it("lists part-timers and full-timers by label, active people only", async () => {
    const { container } = await monthView(new FakeStorage(team()));
    const select = within(panelRow(container, "Tue 03/10: D")).getByRole("combobox", { name: "Fill with" });
    // The person options are drawn once the picker is in use.
    expect(select.querySelectorAll("option")).toHaveLength(1);
    fireEvent.focus(select);
    const groups = Array.from(select.querySelectorAll("optgroup")).map((g) => [
      g.label,
      Array.from(g.querySelectorAll("option")).map((o) => `${o.value}:${o.textContent}`),
    ]);
    expect(select.querySelector("option")!.textContent).toBe("Choose a person");
    expect(groups).toEqual([
      ["Part-time", ["2:2", "4:9", "3:10"]],
      ["Full-time", ["1:1"]],
    ]);
  });

  it("keeps each slot's choice while another picker is in use", async () => {
    const { container } = await monthView(
      new FakeStorage(team((d) => d.overrides.push({ ...d.overrides[0], id: 5, date: "2026-03-11" }))),
    );
    const first = within(panelRow(container, "Tue 03/10: D")).getByRole("combobox") as HTMLSelectElement;
    const second = within(panelRow(container, "Wed 03/11: D")).getByRole("combobox") as HTMLSelectElement;
    fireEvent.focus(first);
    fireEvent.change(first, { target: { value: "3" } });
    fireEvent.focus(second);
    fireEvent.change(second, { target: { value: "1" } });
    expect([first.value, second.value]).toEqual(["3", "1"]);
    const places = screen.getAllByRole("button", { name: "Place" }) as HTMLButtonElement[];
    expect(places.map((b) => b.disabled)).toEqual([false, false]);
  });

  it("Place hands the keyboard to the picker of the slot that takes the filled one's place", async () => {
    const storage = new FakeStorage(team((d) => d.overrides.push({ ...d.overrides[0], id: 5, date: "2026-03-11" })));
    const { container } = await monthView(storage);
    const row = panelRow(container, "Tue 03/10: D");
    fireEvent.focus(within(row).getByRole("combobox"));
    fireEvent.change(within(row).getByRole("combobox"), { target: { value: "3" } });
    const place = within(row).getByRole("button", { name: "Place" });
    place.focus();
    fireEvent.click(place);
    await waitFor(() => expect(container.querySelectorAll(".gap-row")).toHaveLength(1));
    expect(document.activeElement).toBe(within(panelRow(container, "Wed 03/11: D")).getByRole("combobox"));
  });

  it("shows its help line when the month has no open slot", async () => {
    await monthView(new FakeStorage(team((d) => (d.overrides = []))));
    expect(
      screen.getByText("No open slots this month. A slot prints as open only after someone was scheduled there and then came out."),
    ).toBeTruthy();
  });

  it.each([
    ["turns the slot's existing override into a fill, keeping its id and note", [] as DayOverride[],
      [{ id: 4, date: "2026-03-10", shiftId: 1, personId: 3, kind: "fill", note: "sick" }]],
    ["changes only the first override of the slot", [{ id: 9, date: "2026-03-10", shiftId: 1, personId: null, kind: "remove", note: null }] as DayOverride[],
      [{ id: 4, date: "2026-03-10", shiftId: 1, personId: 3, kind: "fill", note: "sick" },
        { id: 9, date: "2026-03-10", shiftId: 1, personId: null, kind: "remove", note: null }]],
  ])("Place %s", async (_name, extra, expected) => {
    const storage = new FakeStorage(team((d) => d.overrides.push(...extra)));
    const { container, state } = await monthView(storage);
    const row = panelRow(container, "Tue 03/10: D");
    const place = within(row).getByRole("button", { name: "Place" }) as HTMLButtonElement;
    expect(place.disabled).toBe(true);
    fireEvent.focus(within(row).getByRole("combobox"));
    fireEvent.change(within(row).getByRole("combobox"), { target: { value: "3" } });
    fireEvent.click(place);
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(1));
    expect(state().data.overrides).toEqual(expected);
    expect(storage.callsOf("saveMonth")).toHaveLength(0);
  });

  it("adds a new fill when the slot has no override, and rebuilds a saved month", async () => {
    // No override on the open slot: it comes from a day without anyone (Ann's rotation ends on the 30th).
    const data = team((d) => {
      d.overrides = [{ id: 7, date: "2026-03-02", shiftId: 1, personId: 2, kind: "replace", note: null }];
      d.assignments[0].effectiveTo = "2026-03-30";
    });
    const storage = new FakeStorage(data);
    storage.months = { "2026-03": savedCopy(data, "2026-03") };
    const { container, state } = await monthView(storage);
    const row = panelRow(container, "Tue 03/31: D");
    fireEvent.pointerDown(within(row).getByRole("combobox"));
    fireEvent.change(within(row).getByRole("combobox"), { target: { value: "4" } });
    fireEvent.click(within(row).getByRole("button", { name: "Place" }));
    await waitFor(() => expect(storage.callsOf("saveMonth")).toHaveLength(1));
    expect(state().data.overrides).toEqual([
      { id: 7, date: "2026-03-02", shiftId: 1, personId: 2, kind: "replace", note: null },
      { id: 8, date: "2026-03-31", shiftId: 1, personId: 4, kind: "fill", note: null },
    ]);
    await waitFor(() => expect(container.querySelectorAll(".gap-row")).toHaveLength(0));
  });
});
