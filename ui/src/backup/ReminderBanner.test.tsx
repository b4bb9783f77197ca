// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emptyDataset } from "../engine";
import type { Dataset } from "../engine/types";
import { FakeStorage } from "../state/testing/fakeStorage";
import { renderProvider } from "../state/testing/renderProvider";
import { ReminderBanner } from "./ReminderBanner";

function dataset(lastOffpcBackupAt: string | null, wizardDone = true): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = wizardDone;
  d.settings.lastOffpcBackupAt = lastOffpcBackupAt;
  return d;
}

async function bannerOn(today: string, data: Dataset) {
  const [y, m, d] = today.split("-").map(Number);
  vi.setSystemTime(new Date(y, m - 1, d, 12));
  const storage = new FakeStorage(data);
  const handle = renderProvider(storage, <ReminderBanner />);
  await waitFor(() => expect(handle.state().ready).toBe(true));
  return { ...handle, storage };
}

const bannerText = () => document.querySelector(".banner p")?.textContent ?? null;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  window.history.replaceState(null, "", "/");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("ReminderBanner", () => {
  it.each([
    ["2026-02-15", "2026-02-01", true, null],
    [
      "2026-02-16",
      "2026-02-01",
      true,
      "The last backup outside this PC was 2026-02-01. Copy the schedule to a USB drive or OneDrive folder.",
    ],
    [
      "2026-02-16",
      "2026-02-01T09:30:00.000+01:00",
      true,
      "The last backup outside this PC was 2026-02-01. Copy the schedule to a USB drive or OneDrive folder.",
    ],
    [
      "2026-02-16",
      null,
      true,
      "The last backup outside this PC has not been made yet. Copy the schedule to a USB drive or OneDrive folder.",
    ],
    ["2026-02-16", null, false, null],
    ["2026-02-16", "never", true, null],
  ])("on %s with the last copy %j and wizardDone %s shows %j", async (today, last, wizardDone, text) => {
    await bannerOn(today, dataset(last, wizardDone));
    expect(bannerText()).toBe(text);
  });

  it("Back up opens the settings view", async () => {
    const { state } = await bannerOn("2026-02-16", dataset(null));
    fireEvent.click(screen.getByRole("button", { name: "Back up" }));
    await waitFor(() => expect(state().view).toBe("settings"));
  });

  it("Dismiss hides the banner for this page load and stores nothing", async () => {
    const { state, storage } = await bannerOn("2026-02-16", dataset(null));
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    await waitFor(() => expect(bannerText()).toBeNull());
    expect(state().bannerDismissed).toBe(true);
    expect(storage.opsCalled()).toEqual(["init", "load", "listBackups"]);
  });
});
