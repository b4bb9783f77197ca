// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { emptyDataset } from "../../engine";
import type { Dataset, TimeOff } from "../../engine/types";
import { FakeStorage } from "../../state/testing/fakeStorage";
import { renderReadyView } from "../../state/testing/renderProvider";
import { TimeOffView } from "./TimeOffView";

function team(edit: (d: Dataset) => void = () => undefined): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  d.people = [
    { id: 1, badge: "07", name: "Ann", employment: "full", active: true, notes: null },
    { id: 2, badge: "~2", name: "Bob", employment: "part", active: false, notes: null },
    { id: 3, badge: "12", name: null, employment: "part", active: true, notes: null },
  ];
  d.timeOffTypes = [
    { id: 1, code: "VAC", printLabel: "Vacation" },
    { id: 4, code: "SICK", printLabel: "Sick" },
  ];
  edit(d);
  return d;
}

async function show(storage: FakeStorage) {
  window.history.replaceState(null, "", "/#/print/2026-03");
  return renderReadyView(storage, <TimeOffView />);
}

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement & HTMLSelectElement;
const type = (name: string, value: string) => fireEvent.change(field(name), { target: { value } });
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const optionTexts = (name: string) => Array.from(field(name).options).map((o) => o.textContent);
const lastSaved = (storage: FakeStorage) => storage.callsOf("saveDataset").at(-1)![0] as Dataset;
const rows = (container: HTMLElement) =>
  Array.from(container.querySelectorAll("tbody tr")).map((tr) => Array.from(tr.querySelectorAll("td")).slice(0, 3).map((td) => td.textContent));

beforeEach(() => window.history.replaceState(null, "", "/"));
afterEach(cleanup);

describe("TimeOffView form", () => {
  it("offers every person and type in dataset order and starts on the first of each", async () => {
    const storage = new FakeStorage(team((d) => (d.settings.showPeopleBy = "name")));
    const { container } = await show(storage);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Time off");
    expect(container.querySelector("p.help")!.textContent).toBe(
      "A person on time off is removed from every slot that day, and the label prints on every day of the range, even days they were not scheduled.",
    );
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Types");
    expect(optionTexts("Person")).toEqual(["Ann", "Bob", "12"]);
    expect(optionTexts("Type")).toEqual(["Vacation", "Sick"]);
    expect(field("Person").value).toBe("1");
    expect(field("Type").value).toBe("1");
    expect(field("Start").value).toBe("");
    expect(field("End").value).toBe("");
  });

  it("keeps Add disabled until a person and both dates are there, and says which date is missing", async () => {
    await show(new FakeStorage(team()));
    const add = screen.getByRole("button", { name: "Add" }) as HTMLButtonElement;
    // The line under the form that the button points to, or null.
    const said = () => {
      const id = add.getAttribute("aria-describedby");
      return id === null ? null : document.getElementById(id)!.textContent;
    };
    expect([add.disabled, said()]).toEqual([true, "Choose a start and an end date."]);
    type("Start", "2026-03-02");
    expect([add.disabled, said()]).toEqual([true, "Choose an end date."]);
    type("End", "2026-03-04");
    expect([add.disabled, said()]).toEqual([false, null]);
    type("Start", "");
    expect([add.disabled, said()]).toEqual([true, "Choose a start date."]);
  });

  it("writes one entry per Add with swapped dates and a trimmed note, and empties only the note", async () => {
    const storage = new FakeStorage(team((d) => (d.timeOff = [{ id: 5, personId: 1, typeId: 1, startDate: "2026-01-05", endDate: "2026-01-05", note: null }])));
    const { state } = await show(storage);
    fireEvent.change(field("Person"), { target: { value: "3" } });
    fireEvent.change(field("Type"), { target: { value: "4" } });
    type("Start", "2026-03-10");
    type("End", "2026-03-02");
    type("Note", "  flu  ");
    click("Add");
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(1));
    expect(lastSaved(storage).timeOff.at(-1)).toEqual<TimeOff>({
      id: 6, personId: 3, typeId: 4, startDate: "2026-03-02", endDate: "2026-03-10", note: "flu",
    });
    expect(storage.callsOf("saveDataset")[0][1]).toEqual({ skipBackup: true });
    expect([field("Person").value, field("Type").value, field("Start").value, field("End").value, field("Note").value]).toEqual([
      "3", "4", "2026-03-10", "2026-03-02", "",
    ]);

    type("Note", "   ");
    click("Add");
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(2));
    expect(state().data.timeOff.map((e) => [e.id, e.note])).toEqual([[5, null], [6, "flu"], [7, null]]);
  });
});

describe("TimeOffView entries", () => {
  it("shows the head row and the empty hint when nothing is entered", async () => {
    const { container } = await show(new FakeStorage(team()));
    expect(screen.getByText("No time off entered.")).toBeTruthy();
    expect(Array.from(container.querySelectorAll("thead th")).map((th) => th.textContent)).toEqual(["Person", "Type", "Dates", ""]);
    expect(rows(container)).toEqual([]);
  });

  it("lists entries latest first with their labels, falling back for a missing person and type", async () => {
    const storage = new FakeStorage(
      team((d) => {
        d.timeOff = [
          { id: 1, personId: 1, typeId: 1, startDate: "2026-05-01", endDate: "2026-05-03", note: null },
          { id: 2, personId: 2, typeId: 4, startDate: "2026-04-15", endDate: "2026-04-15", note: "clinic" },
          { id: 3, personId: 99, typeId: 0, startDate: "2026-05-01", endDate: "2026-05-01", note: null },
          { id: 4, personId: 3, typeId: 8, startDate: "2026-06-01", endDate: "2026-06-02", note: null },
        ];
      }),
    );
    const { container } = await show(storage);
    expect(screen.queryByText("No time off entered.")).toBeNull();
    expect(rows(container)).toEqual([
      ["12", "", "2026-06-01 – 2026-06-02"],
      ["07", "Vacation", "2026-05-01 – 2026-05-03"],
      ["99", "", "2026-05-01 – 2026-05-01"],
      ["Bob", "Sick", "2026-04-15 – 2026-04-15 · clinic"],
    ]);
  });

  it("keeps listing an entry under its person's label after the person is made inactive", async () => {
    const storage = new FakeStorage(team((d) => (d.timeOff = [{ id: 1, personId: 1, typeId: 1, startDate: "2026-03-02", endDate: "2026-03-02", note: null }])));
    const { container, state } = await show(storage);
    await state().update((d) => (d.people[0].active = false));
    await waitFor(() => expect(state().data.people[0].active).toBe(false));
    expect(rows(container)).toEqual([["07", "Vacation", "2026-03-02 – 2026-03-02"]]);
  });

  it("Remove takes out exactly that entry at once", async () => {
    const storage = new FakeStorage(
      team((d) => {
        d.timeOff = [
          { id: 1, personId: 1, typeId: 1, startDate: "2026-03-02", endDate: "2026-03-02", note: null },
          { id: 2, personId: 3, typeId: 1, startDate: "2026-03-09", endDate: "2026-03-09", note: null },
          { id: 3, personId: 1, typeId: 4, startDate: "2026-03-05", endDate: "2026-03-06", note: null },
        ];
      }),
    );
    const { container } = await show(storage);
    const row = Array.from(container.querySelectorAll("tbody tr"))[1] as HTMLElement; // the entry of 5 March, id 3
    fireEvent.click(within(row).getByRole("button", { name: "Remove" }));
    expect(rows(container).map((r) => r[2])).toEqual(["2026-03-09 – 2026-03-09", "2026-03-02 – 2026-03-02"]);
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(1));
    expect(lastSaved(storage).timeOff.map((e) => e.id)).toEqual([1, 2]);
  });

  it("adds an entry with type 0 in a dataset without types, shows an empty Type and prints OFF", async () => {
    const storage = new FakeStorage(
      team((d) => {
        d.timeOffTypes = [];
        d.shifts = [{ id: 1, code: "D", label: null, startTime: null, endTime: null, printOrder: 1, active: true }];
      }),
    );
    const { container, state } = await show(storage);
    expect(optionTexts("Type")).toEqual(["—"]);
    type("Start", "2026-03-03");
    type("End", "2026-03-03");
    click("Add");
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(1));
    expect(lastSaved(storage).timeOff).toEqual([{ id: 1, personId: 1, typeId: 0, startDate: "2026-03-03", endDate: "2026-03-03", note: null }]);
    expect(rows(container)).toEqual([["07", "", "2026-03-03 – 2026-03-03"]]);
    const day = state().live!.days.find((x) => x.date === "2026-03-03")!;
    expect(day.lines.filter((line) => line.kind === "timeoff").map((line) => line.text)).toEqual(["07 OFF"]);
  });

  it("a type added after opening without types stays unchosen until picked", async () => {
    const storage = new FakeStorage(team((d) => (d.timeOffTypes = [])));
    await show(storage);
    type("Code", "VAC");
    click("Add type");
    await waitFor(() => expect(optionTexts("Type")).toEqual(["—", "VAC"]));
    expect(field("Type").value).toBe("");
    type("Start", "2026-03-03");
    type("End", "2026-03-04");
    click("Add");
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(2));
    expect(lastSaved(storage).timeOff[0].typeId).toBe(0);

    fireEvent.change(field("Type"), { target: { value: "1" } });
    expect(optionTexts("Type")).toEqual(["VAC"]);
    click("Add");
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(3));
    expect(lastSaved(storage).timeOff[1].typeId).toBe(1);
  });

  it("starts with no person and Add disabled when the dataset has no people", async () => {
    const storage = new FakeStorage(team((d) => (d.people = [])));
    await show(storage);
    expect(optionTexts("Person")).toEqual(["—"]);
    type("Start", "2026-03-03");
    type("End", "2026-03-04");
    expect((screen.getByRole("button", { name: "Add" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("TimeOffView types", () => {
  const chips = (container: HTMLElement) => Array.from(container.querySelectorAll(".timeoff-type-chip")).map((c) => c.textContent);

  it("adds a type from a code with blanks and no label, shows its chip and empties both texts", async () => {
    const storage = new FakeStorage(team());
    const { container } = await show(storage);
    expect(chips(container)).toEqual(["VAC → Vacation", "SICK → Sick"]);
    type("Code", "  TRN ");
    click("Add type");
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(1));
    expect(lastSaved(storage).timeOffTypes.at(-1)).toEqual({ id: 5, code: "TRN", printLabel: "TRN" });
    expect(chips(container)).toEqual(["VAC → Vacation", "SICK → Sick", "TRN → TRN"]);
    expect([field("Code").value, field("Print label").value]).toEqual(["", ""]);
    expect(optionTexts("Type")).toEqual(["Vacation", "Sick", "TRN"]);
  });

  it("adds nothing for a taken or empty code and leaves the texts as typed", async () => {
    const storage = new FakeStorage(team());
    const { container } = await show(storage);
    expect(field("Code").placeholder).toBe("VAC");
    expect(field("Print label").placeholder).toBe("VAC");
    for (const [code, label] of [["SICK", "Ill"], ["   ", "Ill"]]) {
      type("Code", code);
      type("Print label", label);
      click("Add type");
      expect([field("Code").value, field("Print label").value]).toEqual([code, label]);
    }
    await new Promise((r) => setTimeout(r, 0));
    expect(storage.callsOf("saveDataset")).toEqual([]);
    expect(chips(container)).toHaveLength(2);
  });
});
