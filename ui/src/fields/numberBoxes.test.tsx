// @vitest-environment jsdom
// Every number box of the screens against the same typed texts: what it stores stays a whole number
// inside its field's range (one the host reads: plain digits within 64 bits), and it shows the stored
// number, an empty box, or a plain message.
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { emptyDataset } from "../engine";
import type { Dataset } from "../engine/types";
import { PagePlatform } from "../platform/testing/PagePlatform";
import { FakeStorage } from "../state/testing/fakeStorage";
import { renderProvider, renderReadyView, savesSettled } from "../state/testing/renderProvider";
import { BackupsCard } from "../backup/BackupsCard";
import { ShiftsView } from "../views/shifts/ShiftsView";
import { PeopleView } from "../views/people/PeopleView";
import { EventsView } from "../views/events/EventsView";
import { AppShell } from "../views/AppShell";

const TYPED = {
  huge: "99999999999999999999",
  negative: "-3",
  fraction: "2.5",
  exponent: "1e3",
  empty: "",
} as const;
type Case = keyof typeof TYPED;

/** What a case leaves: the number stored ("kept" when the box's number before stays), and what the box shows. */
type Outcome = { stores: number | "kept" | "nothing"; shows: string } | { stores: "nothing"; message: string };

interface NumberBox {
  name: string;
  /** The field's range, as the dataset holds it. */
  range: [number, number];
  /** The number stored before anything is typed. */
  before: number;
  /** Shows the screen with the box; returns the storage behind it. */
  open(): Promise<FakeStorage>;
  box(): HTMLInputElement;
  /** Writes what the box holds where its screen writes it only on an action (an Add or Finish button). */
  commit?(storage: FakeStorage): Promise<void>;
  /** The stored number, once every save has settled; null when nothing was written. */
  stored(storage: FakeStorage): number | null;
  cases: Record<Case, Outcome>;
}

const LARGEST = 2n ** 63n - 1n;

function base(): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  d.people = [{ id: 1, badge: "10", name: "Ann", employment: "full", active: true, notes: null }];
  d.shifts = [{ id: 1, code: "D", label: "Day", startTime: null, endTime: null, printOrder: 1, active: true }];
  d.rotations = [{ id: 1, name: "Weekdays", cycleLengthDays: 7, pattern: "0111110", anchorDate: "2026-01-04" }];
  d.assignments = [{ id: 1, personId: 1, rotationId: 1, shiftId: 1, phase: 4, crewLabel: "Y", effectiveFrom: "2026-01-01", effectiveTo: null }];
  d.settings.offpcReminderDays = 20;
  return d;
}

async function screenOf(view: ReactElement, data = base()) {
  const storage = new FakeStorage(data);
  await renderReadyView(storage, <PagePlatform>{view}</PagePlatform>);
  return storage;
}

const byLabel = (label: string, scope: HTMLElement = document.body) => within(scope).getByLabelText(label) as HTMLInputElement;
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const lastSave = (storage: FakeStorage) => storage.callsOf("saveDataset").at(-1)?.[0] as Dataset | undefined;

const BOXES: NumberBox[] = [
  {
    name: "Remind after this many days",
    range: [-Number.MAX_SAFE_INTEGER, Number.MAX_SAFE_INTEGER],
    before: 20,
    open: () => screenOf(<BackupsCard />),
    box: () => byLabel("Remind after this many days"),
    stored: (storage) => storage.data.settings.offpcReminderDays,
    cases: {
      huge: { stores: "kept", shows: "20" },
      negative: { stores: -3, shows: "-3" },
      fraction: { stores: 3, shows: "3" },
      exponent: { stores: 1000, shows: "1e3" },
      empty: { stores: 14, shows: "" },
    },
  },
  {
    name: "Length (1–56 days)",
    range: [1, 56],
    before: 7,
    open: () => screenOf(<ShiftsView />),
    box: () => byLabel("Length (1–56 days)"),
    stored: (storage) => storage.data.rotations[0].cycleLengthDays,
    cases: {
      huge: { stores: 56, shows: "56" },
      negative: { stores: 1, shows: "1" },
      fraction: { stores: 2, shows: "2" },
      exponent: { stores: 56, shows: "56" },
      empty: { stores: 1, shows: "" },
    },
  },
  {
    name: "Phase of an assignment",
    range: [-Number.MAX_SAFE_INTEGER, Number.MAX_SAFE_INTEGER],
    before: 4,
    open: () => screenOf(<PeopleView />),
    box: () => byLabel("Phase", document.querySelector(".person-editor") as HTMLElement),
    stored: (storage) => storage.data.assignments[0].phase,
    cases: {
      huge: { stores: "kept", shows: "4" },
      negative: { stores: -3, shows: "-3" },
      fraction: { stores: "kept", shows: "4" },
      exponent: { stores: 1000, shows: "1e3" },
      empty: { stores: 0, shows: "" },
    },
  },
  {
    name: "Phase of a crew in the setup wizard",
    range: [-Number.MAX_SAFE_INTEGER, Number.MAX_SAFE_INTEGER],
    before: 0,
    async open() {
      const storage = new FakeStorage(emptyDataset());
      window.history.replaceState(null, "", "/#/month");
      renderProvider(storage, <PagePlatform><AppShell /></PagePlatform>);
      await screen.findByText("First-run setup");
      click("Next");
      click("Next");
      (screen.getAllByLabelText("ID") as HTMLInputElement[]).forEach((input, i) => fireEvent.change(input, { target: { value: String(i + 1) } }));
      click("Next");
      return storage;
    },
    box: () => (screen.getAllByLabelText("Phase") as HTMLInputElement[])[0],
    async commit(storage) {
      click("Next");
      click("Finish");
      await waitFor(() => expect(lastSave(storage)).toBeDefined());
    },
    stored: (storage) => lastSave(storage)?.assignments[0].phase ?? null,
    cases: {
      huge: { stores: "kept", shows: "0" },
      negative: { stores: -3, shows: "-3" },
      fraction: { stores: 2, shows: "2" },
      exponent: { stores: 1000, shows: "1e3" },
      empty: { stores: 0, shows: "" },
    },
  },
  {
    name: "Every N weeks",
    range: [-Number.MAX_SAFE_INTEGER, Number.MAX_SAFE_INTEGER],
    before: 2,
    async open() {
      const storage = await screenOf(<EventsView />);
      fireEvent.change(byLabel("Repeats"), { target: { value: "every_n_weeks" } });
      fireEvent.change(byLabel("Title"), { target: { value: "Drill" } });
      fireEvent.change(byLabel("Starts"), { target: { value: "2026-03-03" } });
      return storage;
    },
    box: () => byLabel("Every N weeks"),
    commit: async () => void click("Add event"),
    stored: (storage) => lastSave(storage)?.events.at(-1)?.interval ?? null,
    cases: {
      huge: { stores: "nothing", message: "Every N weeks takes a whole number." },
      negative: { stores: -3, shows: "-3" },
      fraction: { stores: "nothing", message: "Every N weeks takes a whole number." },
      exponent: { stores: 1000, shows: "1e3" },
      empty: { stores: 0, shows: "0" },
    },
  },
];

beforeEach(() => window.history.replaceState(null, "", "/"));
afterEach(cleanup);

describe.each(BOXES)("the number box $name", (numberBox) => {
  it.each(Object.keys(TYPED) as Case[])("typed %s", async (which) => {
    const storage = await numberBox.open();
    const expected = numberBox.cases[which];
    fireEvent.change(numberBox.box(), { target: { value: TYPED[which] } });
    if ("shows" in expected) expect(numberBox.box().value).toBe(expected.shows);
    else expect(screen.getByText(expected.message)).toBeTruthy();
    await numberBox.commit?.(storage);
    await savesSettled();
    const stored = numberBox.stored(storage);
    if (expected.stores === "nothing") {
      expect(stored).toBeNull();
      return;
    }
    expect(stored).toBe(expected.stores === "kept" ? numberBox.before : expected.stores);
    // What is stored is inside the field's range and reads on the host as an integer.
    const [low, high] = numberBox.range;
    expect(stored! >= low && stored! <= high).toBe(true);
    expect(JSON.stringify(stored)).toMatch(/^-?\d+$/);
    expect(BigInt(JSON.stringify(stored)) <= LARGEST && BigInt(JSON.stringify(stored)) >= -LARGEST - 1n).toBe(true);
  });
});
