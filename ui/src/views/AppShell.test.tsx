// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { emptyDataset } from "../engine";
import type { BuiltMonth, Dataset, Gap, ScheduleFlag } from "../engine/types";
import { dropFocusLikeEngines } from "../fields/focusFixup.testkit";
import { PagePlatform } from "../platform/testing/PagePlatform";
import { currentMonth, EDIT_REFUSED_TEXT, ScheduleProvider } from "../state";
import { FakeStorage } from "../state/testing/fakeStorage";
import { renderProvider } from "../state/testing/renderProvider";
import { AppShell } from "./AppShell";

function dataset(edit: (d: Dataset) => void = () => undefined): Dataset {
  const d = emptyDataset();
  d.settings.wizardDone = true;
  edit(d);
  return d;
}

function builtWith(month: string, gaps: number, flags: number): BuiltMonth {
  const gap: Gap = { date: `${month}-02`, shiftId: 1, shiftCode: "A" };
  const flag: ScheduleFlag = { kind: "double_booked", date: `${month}-02`, personId: 1, message: "Ann works twice." };
  return {
    month,
    days: [],
    flags: Array.from({ length: flags }, () => flag),
    gaps: Array.from({ length: gaps }, () => gap),
    entries: [],
  };
}

async function shell(storage: FakeStorage) {
  const handle = renderProvider(storage, <PagePlatform><AppShell /></PagePlatform>);
  await waitFor(() => expect(handle.state().ready).toBe(true));
  return handle;
}

beforeEach(() => {
  window.history.replaceState(null, "", "/#/people");
});
afterEach(cleanup);

describe("AppShell", () => {
  it("shows the opening card until the start has finished", async () => {
    const storage = new FakeStorage(dataset());
    const release = storage.holdNext("init");
    render(
      <PagePlatform>
        <ScheduleProvider storage={storage}>
          <AppShell />
        </ScheduleProvider>
      </PagePlatform>,
    );
    expect(screen.getByRole("heading").textContent).toBe("Opening the schedule…");
    expect(screen.getByText("Looking in Documents/Dovanta/.")).toBeTruthy();
    await act(async () => release());
    await waitFor(() => expect(document.querySelector(".rail")).not.toBeNull());
  });

  it("shows the error card with the failure text after a refused load, never the wizard", async () => {
    const storage = new FakeStorage(dataset((d) => (d.settings.wizardDone = false)));
    storage.failNext("load", "Database lock was poisoned.");
    const { container } = await shell(storage);
    expect(screen.getByRole("heading").textContent).toBe("Could not open the schedule");
    expect(screen.getByText("Could not open the schedule.")).toBeTruthy();
    expect(container.querySelector(".wizard")).toBeNull();
    expect(container.querySelector(".rail")).toBeNull();
    expect(container.querySelectorAll("button")).toHaveLength(0);
  });

  it.each([
    ["first run", false, "/#/month"],
    ["opened again", true, "/#/wizard"],
  ])("shows the wizard branch instead of the layout (%s)", async (_case, wizardDone, address) => {
    window.history.replaceState(null, "", address);
    const { container, state } = await shell(new FakeStorage(dataset((d) => (d.settings.wizardDone = wizardDone))));
    expect(container.querySelector(".wizard")).not.toBeNull();
    expect(container.querySelector(".rail")).toBeNull();
    expect(state().data.settings.wizardDone).toBe(wizardDone);
  });

  it("lays out the rail with its items, the active view, the folder line and the page rule", async () => {
    const { container } = await shell(new FakeStorage(dataset((d) => (d.settings.paper = "legal"))));
    const rail = container.querySelector("nav.rail")!;
    expect(rail.parentElement!.className).toBe("app");
    expect(container.querySelector(".app > main.main")).not.toBeNull();
    expect(rail.querySelector(".brand")!.textContent).toBe("DovantaOffline");
    const buttons = [...rail.querySelectorAll("button")];
    expect(buttons.map((b) => b.textContent)).toEqual(["Month", "Gaps", "Review", "People", "Shifts", "Time off", "Events", "Settings"]);
    expect(buttons.every((b) => b.type === "button")).toBe(true);
    expect(rail.querySelector(".nav.active")!.textContent).toBe("People");
    expect(rail.querySelector(".fine")!.textContent).toBe("Documents/Dovanta/");
    expect(container.querySelector("style")!.textContent).toBe("@page { size: legal portrait; margin: 0.2in; }");
    const main = container.querySelector("main.main")!;
    expect(main.children).toHaveLength(1);
    expect(main.querySelector("h1")!.textContent).toBe("People");
  });

  it.each([
    [0, 0, null, null],
    [3, 5, "3", "5"],
    [0, 2, null, "2"],
  ])("shows %i open slots and %i flags as badges", async (gaps, flags, gapsBadge, reviewBadge) => {
    const month = currentMonth();
    const storage = new FakeStorage(dataset());
    storage.months = { [month]: { month, builtAt: "2026-01-01T00:00:00.000Z", frozen: true, built: builtWith(month, gaps, flags) } };
    const { container } = await shell(storage);
    const badge = (label: string) => {
      const button = [...container.querySelectorAll(".rail button")].find((b) => b.firstChild!.textContent === label)!;
      const span = button.querySelector(".badge");
      return span ? [span.className, span.textContent] : null;
    };
    expect(badge("Gaps")).toEqual(gapsBadge && ["badge", gapsBadge]);
    expect(badge("Review")).toEqual(reviewBadge && ["badge quiet", reviewBadge]);
    expect(container.querySelectorAll(".rail .badge")).toHaveLength(Number(gaps > 0) + Number(flags > 0));
  });

  it("keeps the address hash in step without adding history entries", async () => {
    const { state } = await shell(new FakeStorage(dataset()));
    const entries = window.history.length;
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    expect(window.location.hash).toBe("#/settings");
    fireEvent.click(screen.getByRole("button", { name: "Events" }));
    expect(window.location.hash).toBe("#/events");
    act(() => state().setView("print"));
    act(() => state().setMonth("2026-03"));
    expect(window.location.hash).toBe("#/print/2026-03");
    expect(window.history.length).toBe(entries);
  });

  it("shows the save-failure sentence above the view until a later save succeeds", async () => {
    const storage = new FakeStorage(dataset());
    storage.failNext("saveDataset", "disk I/O error");
    storage.failNext("saveDataset", "disk I/O error");
    const { state, container } = await shell(storage);
    const sentence = () => container.querySelector("main.main > p.error-text");
    expect(sentence()).toBeNull();

    await act(() => state().update((d) => (d.settings.subtitle = "a")).catch(() => undefined));
    expect(sentence()!.textContent).toBe("Could not save that change.");
    expect(container.querySelector("main.main")!.firstElementChild).toBe(sentence());
    await act(() => state().update((d) => (d.settings.subtitle = "b")).catch(() => undefined));
    expect(sentence()).not.toBeNull();
    await act(() => state().update((d) => (d.settings.subtitle = "c")));
    expect(sentence()).toBeNull();
  });
});

describe("while a restore or an off-PC copy runs", () => {
  const closeBackup = { name: "dovanta-backup.sqlite", path: "/d/backup/dovanta-backup.sqlite", modifiedAt: "2026-03-05T14:03:07+01:00" };
  const notice = () => document.querySelector<HTMLElement>(".busy-notice")!;
  const reminderBox = () => screen.getByLabelText("Remind after this many days") as HTMLInputElement;
  let undoFocusDrop: () => void;
  beforeEach(() => {
    undoFocusDrop = dropFocusLikeEngines();
  });
  afterEach(() => undoFocusDrop());

  it.each([
    ["Restore that copy", "restore", "Restoring the backup…"],
    ["Back up now", "backupToFolder", "Backing up…"],
  ])("%s makes the frame take no input with a notice until the data read back is shown; a change made then is refused on screen; the button has the keyboard again", async (button, op, text) => {
    window.history.replaceState(null, "", "/#/settings");
    const storage = new FakeStorage(dataset((d) => (d.settings.backupFolder = "/media/usb")));
    storage.backups = [closeBackup];
    const { container } = await shell(storage);
    expect(notice().hidden).toBe(true);
    const release = storage.holdNext(op);
    const pressed = screen.getByRole("button", { name: button });
    pressed.focus();
    fireEvent.click(pressed);
    const frame = container.querySelector(".app")!;
    expect(frame.hasAttribute("inert")).toBe(true);
    await act(async () => {});
    expect(document.activeElement).toBe(document.body);
    expect(notice().hidden).toBe(false);
    expect(notice().textContent).toBe(text);
    // A change that still reaches a box (a script's input event: inert stops only the user's) is not taken.
    fireEvent.change(reminderBox(), { target: { value: "30" } });
    expect(reminderBox().value).toBe("14");
    await act(async () => release());
    await waitFor(() => expect(frame.hasAttribute("inert")).toBe(false));
    expect(notice().hidden).toBe(true);
    await waitFor(() => expect(document.activeElement).toBe(pressed));
    expect(container.querySelector("main.main > p.error-text")!.textContent).toBe(EDIT_REFUSED_TEXT);
    expect(storage.callsOf("saveDataset")).toEqual([]);
    // The next change is taken and the sentence goes.
    fireEvent.change(reminderBox(), { target: { value: "30" } });
    expect(reminderBox().value).toBe("30");
    expect(container.querySelector("main.main > p.error-text")).toBeNull();
  });

  it("says that it is still saving while the window waits to close for a slow save", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await shell(storage);
    const release = storage.holdNext("saveDataset");
    act(() => void state().update((d) => (d.settings.subtitle = "slow")));
    const settled = (window as { __dovantaSettle?: () => Promise<void> }).__dovantaSettle!();
    await waitFor(() => expect(notice().hidden).toBe(false));
    expect(notice().textContent).toBe("Saving changes…");
    expect(document.querySelector(".app")!.hasAttribute("inert")).toBe(false);
    release();
    await act(() => settled);
    expect(notice().hidden).toBe(true);
  });
});

describe("changes not saved yet", () => {
  type LeaveHost = { __dovantaSettle?: (reason?: string) => Promise<unknown>; __dovantaResume?: () => void };
  const notice = () => document.querySelector<HTMLElement>(".unsaved-notice")!;
  const held = () => document.querySelector(".screen-hold")!.hasAttribute("inert");

  it("says so in sight of every screen, the day editor's too, until the newest data is in the file; after a held reload it says that too", async () => {
    const storage = new FakeStorage(dataset());
    const { state } = await shell(storage);
    expect(notice().hidden).toBe(true);
    storage.failNext("saveDataset", "database is locked");
    await act(() => state().update((d) => (d.settings.subtitle = "a")).catch(() => undefined));
    expect(notice().hidden).toBe(false);
    expect(notice().getAttribute("role")).toBe("status");
    expect(notice().textContent).toBe("Your latest changes are not saved yet. Dovanta keeps trying to save them.");
    // Outside the frame, so neither a screen of its own nor an open dialog hides it.
    expect(notice().closest(".screen-hold")).toBeNull();

    storage.failNext("saveDataset", "database is locked");
    await act(() => (window as LeaveHost).__dovantaSettle!("reload"));
    expect(notice().textContent).toBe("The page was not reloaded, because your latest changes are not saved yet. Dovanta keeps trying to save them.");
    expect(held()).toBe(false);

    await act(() => state().update((d) => (d.settings.subtitle = "b")));
    expect(notice().hidden).toBe(true);
  });

  it("takes no input from the window's close request until the close is called off", async () => {
    const storage = new FakeStorage(dataset());
    await shell(storage);
    expect(held()).toBe(false);
    let settled!: Promise<unknown>;
    act(() => {
      settled = (window as LeaveHost).__dovantaSettle!("close");
    });
    expect(held()).toBe(true);
    await act(() => settled);
    expect(held()).toBe(true);
    act(() => (window as LeaveHost).__dovantaResume!());
    expect(held()).toBe(false);
  });
});

describe("damaged-file screen", () => {
  const closeBackup = { name: "dovanta-backup.sqlite", path: "/d/backup/dovanta-backup.sqlite", modifiedAt: "2026-03-05 14:03" };

  it.each([
    [null, null, "The database failed its integrity check. The current file was left untouched.", "No on-close backup was found."],
    ["The schedule file failed its integrity check.", { ...closeBackup, modifiedAt: null }, "The schedule file failed its integrity check.", "Restore the copy saved when the app last closed"],
    [null, closeBackup, "The database failed its integrity check. The current file was left untouched.", "Restore the copy saved when the app last closed (2026-03-05 14:03)"],
  ])("shows %j with close backup %j", async (error, backup, help, offer) => {
    const storage = new FakeStorage(dataset());
    storage.initResult = { dataDir: "/d", corrupt: true, closeBackup: backup, error };
    const { container } = await shell(storage);
    expect(container.querySelector(".center-page > .card.stack")).not.toBeNull();
    expect(screen.getByRole("heading").textContent).toBe("The schedule file did not check out");
    expect(screen.getByText(help)).toBeTruthy();
    expect(screen.getByText(offer)).toBeTruthy();
    expect(screen.getByRole("button", { name: "Restore from a file" }).className).toBe("ghost");
    expect(container.querySelector(".rail")).toBeNull();
  });

  it("shows a failed restore's text in place of the message, then restores the close backup into the running phase", async () => {
    const storage = new FakeStorage(dataset());
    storage.initResult = { dataDir: "/d", corrupt: true, closeBackup, error: "The schedule file failed its integrity check." };
    storage.failNext("restore", "That backup could not be read. The current schedule was left as it is.");
    const { container } = await shell(storage);
    const offer = screen.getByRole("button", { name: "Restore the copy saved when the app last closed (2026-03-05 14:03)" });
    expect(offer.className).toBe("primary");
    fireEvent.click(offer);
    await screen.findByText("That backup could not be read. The current schedule was left as it is.");
    expect(screen.queryByText("The schedule file failed its integrity check.")).toBeNull();

    fireEvent.click(offer);
    await waitFor(() => expect(container.querySelector(".rail")).not.toBeNull());
    expect(storage.callsOf("restore")).toEqual([[closeBackup.path], [closeBackup.path]]);
  });

  it("changes nothing when the file picker is cancelled", async () => {
    const storage = new FakeStorage(dataset());
    storage.initResult = { dataDir: "/d", corrupt: true, closeBackup: null, error: "damaged" };
    await shell(storage);
    fireEvent.click(screen.getByRole("button", { name: "Restore from a file" }));
    await waitFor(() => expect(storage.callsOf("pickBackupFile")).toHaveLength(1));
    expect(screen.getByText("damaged")).toBeTruthy();
    expect(storage.callsOf("restore")).toEqual([]);
  });
});

describe("close backup offered before the setup wizard", () => {
  const closeBackup = { name: "dovanta-backup.sqlite", path: "/d/backup/dovanta-backup.sqlite", modifiedAt: "2026-03-05 14:03" };
  const newFile = () => dataset((d) => (d.settings.wizardDone = false));

  it.each([
    [true, closeBackup, true],
    [false, closeBackup, false],
    [undefined, closeBackup, false],
    [true, null, false],
  ])("offer %j with close backup %j shows the offer: %j", async (offer, backup, shown) => {
    const storage = new FakeStorage(newFile());
    storage.initResult = { dataDir: "/d", corrupt: false, closeBackup: backup, error: null, offerCloseBackup: offer };
    storage.backups = backup ? [backup] : [];
    const { container } = await shell(storage);
    expect(screen.queryByRole("heading", { name: "The schedule file is new" }) !== null).toBe(shown);
    expect(container.querySelector(".wizard") !== null).toBe(!shown);
  });

  it("restores the offered copy into the running phase, or goes on to the setup wizard", async () => {
    const storage = new FakeStorage(newFile());
    storage.initResult = { dataDir: "/d", corrupt: false, closeBackup, error: null, offerCloseBackup: true };
    storage.backups = [closeBackup];
    const { container } = await shell(storage);
    expect(screen.getByText("The schedule file holds nothing yet, but the copy saved when the app last closed holds a schedule.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Restore from a file" }).className).toBe("ghost");
    expect(container.querySelector(".rail")).toBeNull();
    storage.data = dataset();  // what the restore puts in the file
    fireEvent.click(screen.getByRole("button", { name: "Restore the copy saved when the app last closed (2026-03-05 14:03)" }));
    await waitFor(() => expect(container.querySelector(".rail")).not.toBeNull());
    expect(storage.callsOf("restore")).toEqual([[closeBackup.path]]);

    cleanup();
    const declined = new FakeStorage(newFile());
    declined.initResult = { dataDir: "/d", corrupt: false, closeBackup, error: null, offerCloseBackup: true };
    declined.backups = [closeBackup];
    const second = await shell(declined);
    fireEvent.click(screen.getByRole("button", { name: "Start a new schedule" }));
    await waitFor(() => expect(second.container.querySelector(".wizard")).not.toBeNull());
    expect(declined.callsOf("restore")).toEqual([]);
  });
});
