// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildMonth } from "../../engine";
import type { Dataset, SavedMonth } from "../../engine/types";
import { FakeStorage } from "../../state/testing/fakeStorage";
import { renderProvider, savesSettled } from "../../state/testing/renderProvider";
import { DayEditor } from "./DayEditor";
import { DAY, OPEN_DAY, team } from "../../edits/dayFixture.testkit";

async function openEditor(storage: FakeStorage, date = DAY) {
  window.history.replaceState(null, "", "/#/print/2026-03");
  const onClose = vi.fn();
  const handle = renderProvider(storage, <DayEditor date={date} onClose={onClose} />);
  await waitFor(() => expect(handle.state().ready).toBe(true));
  return { ...handle, onClose };
}

function savedCopy(data: Dataset): SavedMonth {
  return { month: "2026-03", builtAt: "2026-02-27T15:04:05.000Z", frozen: true, built: buildMonth(data, "2026-03") };
}

const list = (label: string | RegExp) => screen.getByLabelText(label) as HTMLSelectElement;
const optionTexts = (select: HTMLSelectElement) => Array.from(select.options).map((o) => o.textContent);
const savedData = (storage: FakeStorage) => storage.callsOf("saveDataset").at(-1)![0] as Dataset;
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

beforeEach(() => window.history.replaceState(null, "", "/"));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("DayEditor layout", () => {
  it("shows the day, its shift lists, time off, events and flags", async () => {
    await openEditor(new FakeStorage(team()));
    const dialog = screen.getByRole("dialog", { name: "Tuesday 2026-03-10" });
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(
      within(dialog).getByText(
        "A manual change beats the rotation and weekday rules. Time off still wins. Saved months are rebuilt when you edit a day.",
      ),
    ).toBeTruthy();
    // D and N share a print order and keep the dataset's order; the inactive X is not offered, nor is Cy.
    const labels = Array.from(dialog.querySelectorAll(".field > label")).map((l) => l.textContent);
    expect(labels).toEqual(["D — now Ann D", "N — now Bob N (weekday rule)", "Person", "Type", "Through", "One-time event"]);
    expect(optionTexts(list("D — now Ann D"))).toEqual(["From rotation and rules", "Open", "Ann", "Bob", "Di"]);
    expect(list("D — now Ann D").value).toBe("auto");
    expect(optionTexts(list("Person"))).toEqual(["Choose", "Ann", "Bob", "Di"]);
    expect(optionTexts(list("Type"))).toEqual(["Vacation", "Sick"]);
    expect((screen.getByLabelText("Through") as HTMLInputElement).min).toBe(DAY);
    expect((screen.getByLabelText("One-time event") as HTMLInputElement).placeholder).toBe("Training");

    const rows = Array.from(dialog.querySelectorAll(".list-row")).map((row) => row.textContent);
    expect(rows).toEqual(["Di Vacation (2026-03-02 – 2026-03-15)Remove", "Staff meetingRemove this date"]);
    expect(within(dialog).queryByRole("heading", { name: "Flags" })).toBeNull();
    expect(dialog.querySelector(".error-text")).toBeNull();
  });

  it("lists the day's flag messages under Flags", async () => {
    await openEditor(new FakeStorage(team()), OPEN_DAY);
    const dialog = screen.getByRole("dialog", { name: "Wednesday 2026-03-11" });
    expect(within(dialog).getByRole("heading", { name: "Flags" })).toBeTruthy();
    expect(Array.from(dialog.querySelectorAll("h3 ~ div > p.help")).map((p) => p.textContent)).toEqual(["N is open"]);
  });

  it("draws nothing for a date outside the shown month", async () => {
    const { container } = await openEditor(new FakeStorage(team()), "2026-04-01");
    expect(container.querySelector(".modal-back")).toBeNull();
  });

  it("closes on Close and on a press on the backdrop, not on a press inside the window", async () => {
    const { container, onClose } = await openEditor(new FakeStorage(team()));
    fireEvent.mouseDown(screen.getByRole("dialog"));
    fireEvent.mouseDown(list("Person"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(container.querySelector(".modal-back")!);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(button("Close"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("takes the keyboard when it opens, keeps Tab inside, and closes on Escape", async () => {
    const { onClose } = await openEditor(new FakeStorage(team()));
    const dialog = screen.getByRole("dialog");
    expect(document.activeElement).toBe(dialog);
    const close = button("Close");
    const addEvent = button("Add event");
    // Tab past the last control (the disabled Add event is skipped) comes round to Close, Shift+Tab back.
    const last = screen.getByLabelText("One-time event");
    last.focus();
    fireEvent.keyDown(last, { key: "Tab" });
    expect(addEvent.disabled).toBe(true);
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(last);
    fireEvent.keyDown(dialog, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(last);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(list("Person"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  // The backdrop scrolls a long day: a 900 by 640 box with a 15 px vertical and a 15 px horizontal scroll bar.
  it.each([
    ["inside the client area", 500, 300, 1],
    ["on the last column of the client area", 884, 300, 1],
    ["on the vertical scroll bar", 885, 300, 0],
    ["on the far edge of the vertical scroll bar", 899, 300, 0],
    ["on the horizontal scroll bar", 300, 630, 0],
  ])("a backdrop press %s (x %i, y %i) calls onClose %i time(s)", async (_name, clientX, clientY, closes) => {
    const { container, onClose } = await openEditor(new FakeStorage(team()));
    const backdrop = container.querySelector(".modal-back")!;
    Object.defineProperties(backdrop, {
      offsetWidth: { value: 900 },
      clientWidth: { value: 885 },
      offsetHeight: { value: 640 },
      clientHeight: { value: 625 },
    });
    fireEvent.mouseDown(backdrop, { clientX, clientY });
    expect(onClose).toHaveBeenCalledTimes(closes);
  });

  it("shows an override of a deactivated person on the first entry and keeps it stored", async () => {
    const storage = new FakeStorage(
      team((d) => d.overrides.push({ id: 9, date: DAY, shiftId: 1, personId: 3, kind: "replace", note: null })),
    );
    const { state } = await openEditor(storage);
    const select = list(/^D — now/);
    expect(optionTexts(select)).not.toContain("Cy");
    expect(select.selectedIndex).toBe(0);
    expect(state().data.overrides.find((o) => o.id === 9)?.personId).toBe(3);
    expect(storage.callsOf("saveDataset")).toHaveLength(0);
  });
});

describe("DayEditor changes", () => {
  it("writes a person, Open and the rules again, and the day on screen follows at once", async () => {
    const storage = new FakeStorage(team());
    const { state } = await openEditor(storage);
    const mine = () => state().data.overrides.filter((o) => o.date === DAY);

    fireEvent.change(list(/^D — /), { target: { value: "p:2" } });
    expect(mine()).toEqual([{ id: 5, date: DAY, shiftId: 1, personId: 2, kind: "replace", note: null }]);
    expect(list(/^D — /).value).toBe("p:2");
    expect(screen.getByText("D — now Bob D (edited)")).toBeTruthy();
    await savesSettled();

    fireEvent.change(list(/^D — /), { target: { value: "open" } });
    expect(mine()).toEqual([{ id: 5, date: DAY, shiftId: 1, personId: null, kind: "remove", note: null }]);
    expect(screen.getByText("D — now Open D")).toBeTruthy();
    await savesSettled();

    fireEvent.change(list(/^D — /), { target: { value: "auto" } });
    expect(mine()).toEqual([]);
    expect(screen.getByText("D — now Ann D")).toBeTruthy();

    // Every change is a whole-dataset save of its own, in order; an unsaved month is not rebuilt.
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(3));
    expect(storage.callsOf("saveDataset").map(([d]) => (d as Dataset).overrides.filter((o) => o.date === DAY).length)).toEqual([1, 1, 0]);
    expect(storage.callsOf("saveDataset")[0][1]).toEqual({ skipBackup: true });
    expect(storage.callsOf("saveMonth")).toHaveLength(0);
  });

  it("a choice changes the page only in the list it was made in and in what the day shows", async () => {
    await openEditor(new FakeStorage(team()));
    const dialog = screen.getByRole("dialog");
    const changed: Node[] = [];
    const observer = new MutationObserver((records) => changed.push(...records.map((record) => record.target)));
    observer.observe(dialog, { subtree: true, childList: true, attributes: true, characterData: true });
    fireEvent.change(list(/^D — /), { target: { value: "p:2" } });
    await act(async () => undefined);
    const records = observer.takeRecords();
    observer.disconnect();
    changed.push(...records.map((record) => record.target));
    // The D list's label says who the day now shows; the N list and the time-off and event fields are untouched.
    expect(changed.some((node) => list(/^D — /).closest(".field")!.contains(node))).toBe(true);
    const untouched = [list(/^N — /).closest(".field")!, ...Array.from(dialog.querySelectorAll(".row"))];
    expect(untouched).toHaveLength(3);
    expect(changed.filter((node) => untouched.some((element) => element.contains(node)))).toEqual([]);
  });

  it("on a saved month rebuilds the copy from the whole dataset, earlier rule changes included", async () => {
    const data = team();
    const storage = new FakeStorage(data);
    storage.months = { "2026-03": savedCopy(data) };
    const { state } = await openEditor(storage, "2026-03-18");
    // A rotation change made elsewhere since the save: Di now works N every day.
    await act(() =>
      state().update((d) =>
        d.assignments.push({ ...d.assignments[0], id: 2, personId: 4, shiftId: 2 }),
      ),
    );
    expect(list(/^N — /).labels[0].textContent).toBe("N — now Open N");

    fireEvent.change(list(/^D — /), { target: { value: "p:2" } });
    await waitFor(() => expect(storage.callsOf("saveMonth")).toHaveLength(1));
    const rebuilt = (storage.callsOf("saveMonth")[0][0] as SavedMonth).built;
    const lines = (date: string) => rebuilt.days.find((day) => day.date === date)!.lines.map((line) => line.text);
    expect(lines("2026-03-18").slice(0, 2)).toEqual(["Bob D", "Di N"]);
    expect(lines("2026-03-25").slice(0, 2)).toEqual(["Ann D", "Di N"]);
    await waitFor(() => expect(list(/^N — /).labels[0].textContent).toBe("N — now Di N"));
    expect(screen.getByText("D — now Bob D (edited)")).toBeTruthy();
  });

  it.each([
    ["a host refusal (a bare text)", "Database lock was poisoned.", "Could not save that change."],
    ["an error raised in the page", new Error("The browser storage is full."), "The browser storage is full."],
  ])("reports %s, keeps the change on screen and clears the message on the next change", async (_n, reason, text) => {
    const storage = new FakeStorage(team());
    storage.failNext("saveDataset", reason);
    const { state } = await openEditor(storage);
    fireEvent.change(list(/^D — /), { target: { value: "open" } });
    const dialog = screen.getByRole("dialog");
    await waitFor(() => expect(dialog.querySelector(".error-text")?.textContent).toBe(text));
    expect(state().data.overrides.some((o) => o.date === DAY && o.kind === "remove")).toBe(true);

    fireEvent.change(list(/^N — /), { target: { value: "p:1" } });
    expect(dialog.querySelector(".error-text")).toBeNull();
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(2));
    expect(dialog.querySelector(".error-text")).toBeNull();
  });

  it("reports a failed save of the rebuilt month", async () => {
    const data = team();
    const storage = new FakeStorage(data);
    storage.months = { "2026-03": savedCopy(data) };
    storage.failNext("saveMonth", "disk I/O error");
    await openEditor(storage);
    fireEvent.change(list(/^D — /), { target: { value: "open" } });
    await waitFor(() => expect(screen.getByRole("dialog").querySelector(".error-text")?.textContent).toBe("Could not save that change."));
  });

  it("adds time off for the chosen person and type and keeps the choices", async () => {
    const storage = new FakeStorage(team());
    const { state } = await openEditor(storage);
    expect(button("Add time off").disabled).toBe(true);
    fireEvent.change(list("Person"), { target: { value: "p:2" } });
    fireEvent.change(list("Type"), { target: { value: "2" } });
    fireEvent.change(screen.getByLabelText("Through"), { target: { value: "2026-03-01" } });
    fireEvent.click(button("Add time off"));
    expect(state().data.timeOff.at(-1)).toEqual({ id: 5, personId: 2, typeId: 2, startDate: DAY, endDate: DAY, note: null });
    expect(list("Person").value).toBe("p:2");
    expect(list("Type").value).toBe("2");
    expect((screen.getByLabelText("Through") as HTMLInputElement).value).toBe("2026-03-01");
    // Bob is off now: his weekday-rule shift opens and his entry is listed.
    expect(screen.getByText("N — now Open N")).toBeTruthy();
    expect(screen.getByText("Bob Sick (2026-03-10 – 2026-03-10)")).toBeTruthy();

    fireEvent.change(screen.getByLabelText("Through"), { target: { value: "2026-03-13" } });
    fireEvent.click(button("Add time off"));
    expect(state().data.timeOff.at(-1)).toMatchObject({ id: 6, startDate: DAY, endDate: "2026-03-13" });
    await waitFor(() => expect(savedData(storage).timeOff).toHaveLength(3));
  });

  it("adds time off of type 0 when the dataset has no time-off types", async () => {
    const { state } = await openEditor(new FakeStorage(team((d) => (d.timeOffTypes = []))));
    expect(optionTexts(list("Type"))).toEqual([]);
    fireEvent.change(list("Person"), { target: { value: "p:1" } });
    fireEvent.click(button("Add time off"));
    expect(state().data.timeOff.at(-1)).toMatchObject({ personId: 1, typeId: 0, startDate: DAY, endDate: DAY });
    const rows = Array.from(screen.getByRole("dialog").querySelectorAll(".list-row > span")).map((s) => s.textContent);
    expect(rows).toContain("Ann  (2026-03-10 – 2026-03-10)");
  });

  it("Remove deletes the whole two-week holiday", async () => {
    const storage = new FakeStorage(team());
    const { state } = await openEditor(storage);
    fireEvent.click(button("Remove"));
    expect(state().data.timeOff).toEqual([]);
    expect(screen.queryByText(/^Di Vacation/)).toBeNull();
    await waitFor(() => expect(savedData(storage).timeOff).toEqual([]));
  });

  it("Remove this date hides only this occurrence of the weekly event", async () => {
    const storage = new FakeStorage(team());
    const { state } = await openEditor(storage);
    fireEvent.click(button("Remove this date"));
    expect(state().data.eventExceptions).toEqual([{ eventId: 2, date: DAY }]);
    expect(state().data.events).toHaveLength(1);
    expect(screen.queryByText("Staff meeting")).toBeNull();
    const march = state().shown!;
    const hasMeeting = (date: string) => march.days.find((d) => d.date === date)!.lines.some((l) => l.text === "Staff meeting");
    expect([hasMeeting("2026-03-03"), hasMeeting(DAY), hasMeeting("2026-03-17")]).toEqual([true, false, true]);
  });

  it("Add event adds a bold one-time event with the trimmed title and empties the field", async () => {
    const storage = new FakeStorage(team());
    const { state } = await openEditor(storage);
    const field = screen.getByLabelText("One-time event") as HTMLInputElement;
    expect(button("Add event").disabled).toBe(true);
    fireEvent.change(field, { target: { value: "  \t " } });
    expect(button("Add event").disabled).toBe(true);
    fireEvent.change(field, { target: { value: "  Fire drill  " } });
    fireEvent.click(button("Add event"));
    expect(field.value).toBe("");
    expect(button("Add event").disabled).toBe(true);
    expect(state().data.events.at(-1)).toMatchObject({ id: 3, title: "Fire drill", bold: true, startDate: DAY, recurrence: "none" });
    expect(Array.from(screen.getByRole("dialog").querySelectorAll(".list-row > span")).map((s) => s.textContent)).toContain("Fire drill");
    await waitFor(() => expect(savedData(storage).events).toHaveLength(2));
  });
});

describe("DayEditor keyboard", () => {
  const focusAndClick = (element: HTMLElement) => {
    element.focus();
    fireEvent.click(element);
  };

  it("after a row's button took its row away, the next row's button has the keyboard, else the field of the list", async () => {
    const annOff = { id: 7, personId: 1, typeId: 2, startDate: DAY, endDate: DAY, note: null };
    await openEditor(new FakeStorage(team((d) => d.timeOff.push(annOff))));
    focusAndClick(screen.getAllByRole("button", { name: "Remove" })[0]);
    expect(document.activeElement).toBe(button("Remove"));
    expect(document.activeElement!.closest(".list-row")!.textContent).toBe(`Ann Sick (${DAY} – ${DAY})Remove`);
    focusAndClick(button("Remove"));
    expect(document.activeElement).toBe(list("Person"));

    focusAndClick(button("Remove this date"));
    expect(screen.queryByRole("button", { name: "Remove this date" })).toBeNull();
    expect(document.activeElement).toBe(screen.getByLabelText("One-time event"));
  });

  it("keeps the keyboard on the title after Add event, which the emptied title disables", async () => {
    await openEditor(new FakeStorage(team()));
    const title = screen.getByLabelText("One-time event") as HTMLInputElement;
    fireEvent.change(title, { target: { value: "Fire drill" } });
    focusAndClick(button("Add event"));
    expect(button("Add event").disabled).toBe(true);
    expect(document.activeElement).toBe(title);
  });

  it("gives the keyboard to Close when a control that had it went away otherwise", async () => {
    const { state } = await openEditor(new FakeStorage(team()));
    button("Remove").focus();
    await act(async () => {
      await state().update((d) => {
        d.timeOff = [];
      });
    });
    expect(document.activeElement).toBe(button("Close"));
  });

  it("closes on Escape and keeps Tab inside from wherever the keyboard is, the page itself included", async () => {
    const { onClose } = await openEditor(new FakeStorage(team()));
    (document.activeElement as HTMLElement).blur();
    expect(document.activeElement).toBe(document.body);
    fireEvent.keyDown(document.body, { key: "Tab" });
    expect(document.activeElement).toBe(button("Close"));
    (document.activeElement as HTMLElement).blur();
    fireEvent.keyDown(document.body, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(screen.getByLabelText("One-time event"));
    expect(onClose).not.toHaveBeenCalled();
    (document.activeElement as HTMLElement).blur();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
