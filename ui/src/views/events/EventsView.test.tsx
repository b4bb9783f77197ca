// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { emptyDataset } from "../../engine";
import type { Dataset, ScheduleEvent } from "../../engine/types";
import { dropFocusLikeEngines } from "../../fields/focusFixup.testkit";
import { FakeStorage } from "../../state/testing/fakeStorage";
import { renderReadyView } from "../../state/testing/renderProvider";
import { EventsView } from "./EventsView";

const event = (id: number, title: string, change: Partial<ScheduleEvent> = {}): ScheduleEvent => ({
  id, title, bold: true, startDate: "2026-03-03", endDate: null, recurrence: "none", interval: null, ruleDetail: null, ...change,
});

function dataset(edit: (d: Dataset) => void = () => undefined): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  edit(d);
  return d;
}

async function show(storage: FakeStorage) {
  window.history.replaceState(null, "", "/#/print/2026-03");
  return renderReadyView(storage, <EventsView />);
}

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement & HTMLSelectElement;
const type = (name: string, value: string) => fireEvent.change(field(name), { target: { value } });
const press = (...names: string[]) => names.forEach((name) => fireEvent.click(screen.getByRole("button", { name })));
const addButton = () => screen.getByRole("button", { name: "Add event" }) as HTMLButtonElement;
const saves = (storage: FakeStorage) => storage.callsOf("saveDataset").map((args) => args[0] as Dataset);

/** Fills title and start, presses Add event and returns the event written by that save. */
async function addEvent(storage: FakeStorage, title = "Training", start = "2026-03-03"): Promise<ScheduleEvent> {
  const before = saves(storage).length;
  type("Title", title);
  type("Starts", start);
  press("Add event");
  await waitFor(() => expect(saves(storage)).toHaveLength(before + 1));
  return saves(storage).at(-1)!.events.at(-1)!;
}

beforeEach(() => window.history.replaceState(null, "", "/"));
afterEach(cleanup);

describe("EventsView form", () => {
  it("starts from its first values and shows only the settings of the chosen recurrence", async () => {
    const { container } = await show(new FakeStorage(dataset()));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Events");
    expect(container.querySelector("p.help")!.textContent).toBe(
      "Events print in bold under the shift lines. Training belongs here. It never takes anyone off a shift.",
    );
    expect([field("Title").value, field("Starts").value, field("Ends").value, field("Bold").checked, field("Repeats").value]).toEqual([
      "", "", "", true, "none",
    ]);
    expect(Array.from(field("Repeats").options).map((o) => [o.value, o.textContent])).toEqual([
      ["none", "One time"],
      ["weekly", "Weekly"],
      ["every_n_weeks", "Every N weeks"],
      ["monthly_date", "Monthly, same date"],
      ["monthly_nth_weekday", "Monthly, Nth weekday"],
      ["yearly", "Yearly"],
    ]);
    expect(screen.queryByLabelText("Every N weeks")).toBeNull();
    expect(screen.queryByRole("button", { name: "Sun" })).toBeNull();

    type("Repeats", "weekly");
    const dayButtons = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"].map((name) => screen.getByRole("button", { name }));
    expect(dayButtons.map((b) => b.className)).toEqual(["ghost", "ghost", "primary", "ghost", "ghost", "ghost", "ghost"]);

    type("Repeats", "every_n_weeks");
    expect(field("Every N weeks").value).toBe("2");
    expect(field("Every N weeks").min).toBe("1");
    expect(screen.queryByRole("button", { name: "Tue" })).toBeNull();

    type("Repeats", "monthly_nth_weekday");
    expect(Array.from(field("Weekday").options).map((o) => [o.value, o.textContent])).toEqual([
      ["0", "Sunday"], ["1", "Monday"], ["2", "Tuesday"], ["3", "Wednesday"], ["4", "Thursday"], ["5", "Friday"], ["6", "Saturday"],
    ]);
    expect(field("Weekday").value).toBe("1");
    const nthButtons = ["1st", "2nd", "3rd", "4th", "Last"].map((name) => screen.getByRole("button", { name }));
    expect(nthButtons.map((b) => b.className)).toEqual(["ghost", "primary", "ghost", "primary", "ghost"]);
  });

  it("keeps Add event disabled for a blank title or no start, says when the start is missing, and stores the title trimmed", async () => {
    const storage = new FakeStorage(dataset());
    await show(storage);
    // The line beside the button that it points to, or null.
    const said = () => {
      const id = addButton().getAttribute("aria-describedby");
      return id === null ? null : document.getElementById(id)!.textContent;
    };
    expect(said()).toBe("Choose a start date.");
    type("Title", "   ");
    type("Starts", "2026-03-03");
    expect([addButton().disabled, said()]).toEqual([true, null]);
    type("Title", "Drill");
    type("Starts", "");
    expect([addButton().disabled, said()]).toEqual([true, "Choose a start date."]);
    expect(await addEvent(storage, "  Fire drill  ")).toEqual(event(1, "Fire drill"));
  });

  it("writes the weekdays in the order pressed, an emptied list as []", async () => {
    const storage = new FakeStorage(dataset());
    await show(storage);
    type("Repeats", "weekly");
    expect((await addEvent(storage)).ruleDetail).toEqual({ weekdays: [2] });
    press("Tue", "Fri", "Mon");
    expect(screen.getByRole("button", { name: "Fri" }).className).toBe("primary");
    expect((await addEvent(storage)).ruleDetail).toEqual({ weekdays: [5, 1] });
    press("Fri", "Mon");
    expect((await addEvent(storage)).ruleDetail).toEqual({ weekdays: [] });
  });

  it("writes the weeks of the month in the order pressed with the chosen weekday", async () => {
    const storage = new FakeStorage(dataset());
    await show(storage);
    type("Repeats", "monthly_nth_weekday");
    expect((await addEvent(storage)).ruleDetail).toEqual({ nth: [2, 4], weekday: 1 });
    press("2nd", "4th");
    expect((await addEvent(storage)).ruleDetail).toEqual({ nth: [], weekday: 1 });
    press("Last", "1st");
    type("Weekday", "5");
    const written = await addEvent(storage);
    expect([written.recurrence, written.interval, written.ruleDetail]).toEqual(["monthly_nth_weekday", null, { nth: [-1, 1], weekday: 5 }]);
  });

  it("an emptied Every N weeks box holds 0 and writes 0; 3 writes 3; a fraction is not written", async () => {
    const storage = new FakeStorage(dataset());
    await show(storage);
    type("Repeats", "every_n_weeks");
    type("Every N weeks", "");
    expect(field("Every N weeks").value).toBe("0");
    expect((await addEvent(storage)).interval).toBe(0);
    type("Every N weeks", "3");
    const written = await addEvent(storage);
    expect([written.recurrence, written.interval, written.ruleDetail]).toEqual(["every_n_weeks", 3, null]);

    type("Every N weeks", "1.5");
    type("Title", "Half");
    expect(addButton().disabled).toBe(true);
    expect(screen.getByText("Every N weeks takes a whole number.")).toBeTruthy();
    type("Repeats", "yearly");
    expect(addButton().disabled).toBe(false);
    expect(screen.queryByText("Every N weeks takes a whole number.")).toBeNull();
  });

  it("a Yearly event added after other settings changed carries none of them", async () => {
    const storage = new FakeStorage(dataset());
    await show(storage);
    type("Repeats", "every_n_weeks");
    type("Every N weeks", "6");
    type("Repeats", "weekly");
    press("Sat");
    type("Repeats", "yearly");
    const written = await addEvent(storage, "Inspection", "2028-02-29");
    expect(written).toEqual(event(1, "Inspection", { startDate: "2028-02-29", recurrence: "yearly" }));
  });

  it("after Add event empties only the title", async () => {
    const storage = new FakeStorage(dataset());
    await show(storage);
    type("Ends", "2026-09-30");
    fireEvent.click(field("Bold"));
    type("Repeats", "weekly");
    press("Thu");
    const written = await addEvent(storage, "Training", "2026-04-01");
    expect(written).toEqual(event(1, "Training", { bold: false, startDate: "2026-04-01", endDate: "2026-09-30", recurrence: "weekly", ruleDetail: { weekdays: [2, 4] } }));
    expect([field("Title").value, field("Starts").value, field("Ends").value, field("Bold").checked, field("Repeats").value]).toEqual([
      "", "2026-04-01", "2026-09-30", false, "weekly",
    ]);
    expect(screen.getByRole("button", { name: "Thu" }).className).toBe("primary");
  });

  it("Add event pressed from the keyboard, disabled once it has emptied the title, hands the keyboard to the title", async () => {
    const undo = dropFocusLikeEngines();
    try {
      const storage = new FakeStorage(dataset());
      await show(storage);
      type("Title", "Training");
      type("Starts", "2026-04-01");
      addButton().focus();
      press("Add event");
      await waitFor(() => expect(saves(storage)).toHaveLength(1));
      expect(addButton().disabled).toBe(true);
      expect(document.activeElement).toBe(field("Title"));
    } finally {
      undo();
    }
  });
});

describe("EventsView list", () => {
  const rowTexts = (container: HTMLElement) =>
    Array.from(container.querySelectorAll(".list-row")).map((row) => [row.querySelector("strong")!.textContent, row.querySelector(".help")!.textContent]);

  it("says so when there is no event", async () => {
    const { container } = await show(new FakeStorage(dataset()));
    expect(screen.getByText("No events yet.")).toBeTruthy();
    expect(rowTexts(container)).toEqual([]);
  });

  it("lists events in dataset order with their stored key, dates and bold mark", async () => {
    const storage = new FakeStorage(
      dataset((d) => {
        d.events = [
          event(7, "Zeta", { recurrence: "every_n_weeks", interval: 2, endDate: "2026-12-31" }),
          event(2, "Alpha", { bold: false, recurrence: "monthly_nth_weekday", ruleDetail: { nth: [1], weekday: 3 } }),
        ];
      }),
    );
    const { container } = await show(storage);
    expect(screen.queryByText("No events yet.")).toBeNull();
    expect(rowTexts(container)).toEqual([
      ["Zeta", "every_n_weeks from 2026-03-03 through 2026-12-31 · bold"],
      ["Alpha", "monthly_nth_weekday from 2026-03-03"],
    ]);
  });

  it("Delete removes the event with its three removed dates at once and keeps other events' dates", async () => {
    const storage = new FakeStorage(
      dataset((d) => {
        d.events = [event(1, "Keep", { recurrence: "weekly" }), event(2, "Drop", { recurrence: "weekly" })];
        d.eventExceptions = [
          { eventId: 2, date: "2026-03-03" },
          { eventId: 1, date: "2026-03-10" },
          { eventId: 2, date: "2026-03-10" },
          { eventId: 2, date: "2026-03-17" },
        ];
      }),
    );
    const { container, state } = await show(storage);
    const row = Array.from(container.querySelectorAll(".list-row"))[1] as HTMLElement;
    fireEvent.click(within(row).getByRole("button", { name: "Delete" }));
    expect(rowTexts(container).map((r) => r[0])).toEqual(["Keep"]);
    await waitFor(() => expect(saves(storage)).toHaveLength(1));
    const saved = saves(storage)[0];
    expect(saved.events.map((e) => e.id)).toEqual([1]);
    expect(saved.eventExceptions).toEqual([{ eventId: 1, date: "2026-03-10" }]);
    expect(state().data.eventExceptions).toEqual([{ eventId: 1, date: "2026-03-10" }]);
  });

  it("a new weekly event shows in the built month on its days", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await show(storage);
    type("Repeats", "weekly");
    press("Tue", "Fri");
    await addEvent(storage, "Huddle", "2026-03-10");
    const days = state().live!.days.filter((day) => day.lines.some((line) => line.kind === "event" && line.text === "Huddle"));
    expect(days.map((day) => day.date)).toEqual(["2026-03-13", "2026-03-20", "2026-03-27"]);
  });
});
