// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { emptyDataset } from "../../engine";
import type { Dataset, Settings } from "../../engine/types";
import { PagePlatform } from "../../platform/testing/PagePlatform";
import { FakeStorage } from "../../state/testing/fakeStorage";
import { renderProvider, savesSettled } from "../../state/testing/renderProvider";
import { SettingsView } from "./SettingsView";

// One active shift and nobody to work it: every day of the month holds an open slot.
function dataset(edit: (s: Settings) => void = () => undefined): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  d.shifts = [{ id: 1, code: "N", label: "Night", startTime: null, endTime: null, printOrder: 1, active: true }];
  edit(d.settings);
  return d;
}

async function settingsView(data: Dataset) {
  const storage = new FakeStorage(data);
  const handle = renderProvider(storage, <PagePlatform><SettingsView /></PagePlatform>);
  await waitFor(() => expect(handle.state().ready).toBe(true));
  return { ...handle, storage };
}

const savedSettings = (storage: FakeStorage) =>
  storage.callsOf("saveDataset").map(([data]) => (data as Dataset).settings);
const box = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const choice = (label: string) => screen.getByLabelText(label) as HTMLSelectElement;

beforeEach(() => {
  window.history.replaceState(null, "", "/#/settings");
});
afterEach(cleanup);

describe("SettingsView", () => {
  it("lays out the screen with the Page card, Updates, Backups and a closed Advanced section", async () => {
    const { container } = await settingsView(dataset());
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Settings and backup");
    expect(Array.from(container.querySelectorAll("section.page > .card")).map((card) => card.id || card.querySelector("h2, summary")?.textContent)).toEqual([
      "Page",
      "updates",
      "backups",
      "Advanced",
    ]);
    expect(container.querySelector("details")?.open).toBe(false);
    expect(container.querySelector(".card .help")?.textContent).toBe(
      "Use {Month} {YYYY} in the title and {M/D/YYYY} in the footer. Use {shift} in the open-slot label. The schedule prints each person by name or by ID.",
    );
  });

  it("shows the stored settings", async () => {
    await settingsView(
      dataset((s) => {
        s.titleFormat = "Rota {Month}";
        s.paper = "legal";
        s.footerEnabled = false;
        s.showMiniCalendars = true;
      }),
    );
    expect(box("Title format").value).toBe("Rota {Month}");
    expect(box("Subtitle").value).toBe("Schedule");
    expect(box("Open-slot label").value).toBe("Open {shift}");
    expect(box("Footer text").value).toBe("Printed on {M/D/YYYY}");
    expect(choice("Paper").value).toBe("legal");
    expect(box("Footer").checked).toBe(false);
    expect(box("Show previous/next month calendars on printout").checked).toBe(true);
  });

  it("saves the whole dataset on every keystroke, in order, each holding the text as typed", async () => {
    const { storage } = await settingsView(dataset());
    // Each key once the save before it has been written, as on a disk that keeps up with the typing.
    for (const text of ["W", "Wa", "War"]) {
      fireEvent.change(box("Title format"), { target: { value: text } });
      await savesSettled();
    }
    await waitFor(() => expect(storage.callsOf("saveDataset")).toHaveLength(3));
    const saves = storage.callsOf("saveDataset");
    expect(saves.map(([data]) => (data as Dataset).settings.titleFormat)).toEqual(["W", "Wa", "War"]);
    for (const [data, options] of saves) {
      expect(Object.keys(data as Dataset).sort()).toEqual(Object.keys(emptyDataset()).sort());
      expect((data as Dataset).shifts).toHaveLength(1);
      expect(options).toEqual({ skipBackup: true });
    }
    expect(storage.callsOf("saveMonth")).toEqual([]);
  });

  it.each([
    ["Subtitle", "subtitle", ""],
    ["Subtitle", "subtitle", "  Night crew  "],
    ["Open-slot label", "openLabel", " Need {shift} "],
    ["Footer text", "footerFormat", ""],
  ] as const)("%s stores %j unchecked and untrimmed", async (label, key, text) => {
    const { storage } = await settingsView(dataset());
    fireEvent.change(box(label), { target: { value: text } });
    await waitFor(() => expect(savedSettings(storage).map((s) => s[key])).toEqual([text]));
    expect(box(label).value).toBe(text);
  });

  it("check boxes store true and false, and Paper the chosen value", async () => {
    const { storage } = await settingsView(dataset());
    fireEvent.click(box("Footer"));
    await savesSettled();
    fireEvent.click(box("Show previous/next month calendars on printout"));
    await savesSettled();
    fireEvent.change(choice("Paper"), { target: { value: "legal" } });
    await waitFor(() => expect(savedSettings(storage)).toHaveLength(3));
    const last = savedSettings(storage)[2];
    expect([last.footerEnabled, last.showMiniCalendars, last.paper]).toEqual([false, true, "legal"]);
  });

  it.each([
    ["name", "Name"],
    ["id", "ID"],
    ["badge", "ID"],
    ["", "ID"],
  ])("a stored showPeopleBy of %j shows %s", async (stored, shown) => {
    await settingsView(dataset((s) => (s.showPeopleBy = stored)));
    const select = choice("Show people on the schedule by");
    expect(select.selectedOptions[0].textContent).toBe(shown);
  });

  it("choosing Name stores name and choosing ID stores id", async () => {
    const { storage } = await settingsView(dataset((s) => (s.showPeopleBy = "badge")));
    fireEvent.change(choice("Show people on the schedule by"), { target: { value: "name" } });
    fireEvent.change(choice("Show people on the schedule by"), { target: { value: "id" } });
    await waitFor(() => expect(savedSettings(storage).map((s) => s.showPeopleBy)).toEqual(["name", "id"]));
  });

  it("a new open-slot label shows in the live month at once", async () => {
    const { state } = await settingsView(dataset());
    const openLine = () => state().live?.days[0].lines.find((line) => line.kind === "shift")?.text;
    expect(openLine()).toBe("Open N");
    fireEvent.change(box("Open-slot label"), { target: { value: "Need cover: {shift}" } });
    await waitFor(() => expect(openLine()).toBe("Need cover: N"));
  });

  it("Open setup wizard opens the wizard view while wizardDone stays true", async () => {
    const { state, storage } = await settingsView(dataset());
    fireEvent.click(screen.getByText("Advanced"));
    fireEvent.click(screen.getByRole("button", { name: "Open setup wizard" }));
    await waitFor(() => expect(state().view).toBe("wizard"));
    expect(state().data.settings.wizardDone).toBe(true);
    expect(storage.callsOf("saveDataset")).toEqual([]);
  });
});
