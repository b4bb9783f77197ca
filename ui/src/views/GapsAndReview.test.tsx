// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyDataset } from "../engine";
import type { BuiltMonth, Dataset, FlagKind, SavedMonth, ScheduleFlag } from "../engine/types";
import { FakeStorage } from "../state/testing/fakeStorage";
import { renderProvider } from "../state/testing/renderProvider";
import { GapsView } from "./GapsView";
import { FLAG_HEADINGS, ReviewView } from "./ReviewView";

afterEach(cleanup);

const flag = (kind: FlagKind, date: string, message: string): ScheduleFlag => ({ kind, date, message });

/** A storage whose March 2026 is a saved copy with the given gaps and flags. */
function storageWith(built: Partial<BuiltMonth>): FakeStorage {
  const data: Dataset = emptyDataset();
  data.settings.wizardDone = true;
  const saved: SavedMonth = {
    month: "2026-03",
    builtAt: "2026-03-01T00:00:00.000Z",
    frozen: true,
    built: { month: "2026-03", days: [], flags: [], gaps: [], entries: [], ...built },
  };
  const storage = new FakeStorage(data);
  storage.months = { "2026-03": saved };
  return storage;
}

async function show(storage: FakeStorage, view: ReactNode) {
  window.history.replaceState(null, "", "/#/print/2026-03");
  const handle = renderProvider(storage, view);
  await waitFor(() => expect(handle.state().ready).toBe(true));
  return handle;
}

describe("GapsView", () => {
  it("lists the gaps in the month's order and leads back to the month", async () => {
    const { container, state } = await show(
      storageWith({
        gaps: [
          { date: "2026-03-10", shiftId: 2, shiftCode: "B2" },
          { date: "2026-03-10", shiftId: 1, shiftCode: "A" },
          { date: "2026-03-02", shiftId: 1, shiftCode: "A" },
        ],
      }),
      <GapsView />,
    );
    expect(screen.getByRole("heading").textContent).toBe("Open slots · March 2026");
    expect(Array.from(container.querySelectorAll("li")).map((li) => li.textContent)).toEqual([
      "2026-03-10: B2", "2026-03-10: A", "2026-03-02: A",
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Fill them on the month" }));
    expect(state().view).toBe("month");
  });

  it("shows its own help line and still the button when there is no gap", async () => {
    await show(storageWith({}), <GapsView />);
    expect(screen.getByText("No open slots in this month. Unfilled slots show up here and print with the open-slot label.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Fill them on the month" })).toBeTruthy();
  });
});

describe("ReviewView", () => {
  it("keeps the headings in their fixed order", () => {
    expect(FLAG_HEADINGS.map((h) => h.heading)).toEqual([
      "Open slots", "Slot conflicts", "Double booked", "Displaced by a weekday rule",
      "Overrides ignored because of time off", "Fills that are no longer needed",
    ]);
  });

  it("groups the flags under the headings of their kinds, in the month's order within a kind", async () => {
    const onEditDay = vi.fn();
    const { container } = await show(
      storageWith({
        flags: [
          flag("double_booked", "2026-03-03", "Ann is booked on more than one shift this day"),
          flag("open_slot", "2026-03-05", "D is open"),
          flag("fill_not_needed", "2026-03-06", "Fill of Bob on D is no longer an open slot"),
          flag("open_slot", "2026-03-04", "N is open"),
        ],
      }),
      <ReviewView onEditDay={onEditDay} />,
    );
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Review · March 2026");
    const cards = Array.from(container.querySelectorAll(".card")).map((card) => [
      card.querySelector("h2")!.textContent,
      Array.from(card.querySelectorAll(".flag-row")).map((row) => `${row.querySelector("strong")!.textContent} ${row.querySelector(".help")!.textContent}`),
    ]);
    expect(cards).toEqual([
      ["Open slots", ["2026-03-05 D is open", "2026-03-04 N is open"]],
      ["Double booked", ["2026-03-03 Ann is booked on more than one shift this day"]],
      ["Fills that are no longer needed", ["2026-03-06 Fill of Bob on D is no longer an open slot"]],
    ]);
    fireEvent.click(screen.getAllByRole("button", { name: "Open day" })[1]);
    expect(onEditDay).toHaveBeenCalledWith("2026-03-04");
  });

  it("says nothing is flagged and shows no cards of kinds when there are no flags", async () => {
    const { container } = await show(storageWith({}), <ReviewView onEditDay={() => {}} />);
    expect(screen.getByText("Nothing flagged. Open slots, double bookings, and rule collisions land here.")).toBeTruthy();
    expect(container.querySelectorAll("h2")).toHaveLength(0);
  });
});
