// The settings screen's Backups card: the close backup, the folder for copies outside this PC and the restores.
import { useState } from "react";
import { constants, dataFolderText } from "../constants";
import { wholeNumberOf } from "../edits/wholeNumbers";
import { InputField, useKeepFocus, useNumberDraft } from "../fields";
import { useSchedule, useWrite } from "../state";
import { failureText } from "./failureText";
import "./backup.css";

const COPY_FAILED = "Could not copy the backup.";
const DEFAULT_REMINDER_DAYS = 14;

/** A stored time as "YYYY-MM-DD HH:MM": the first "T" becomes a blank and the text is cut to sixteen characters. */
export function shortTime(time: string): string {
  return time.replace("T", " ").slice(0, 16);
}

/**
 * The number of days that the reminder box's text stores: a fraction is rounded to a whole day,
 * since the dataset holds whole numbers only; 0, an empty box and a text that is no number store
 * 14; a number beyond the whole numbers a field holds stores nothing (null).
 */
export function reminderDaysFrom(text: string): number | null {
  if (Number.isNaN(Number(text))) return DEFAULT_REMINDER_DAYS;
  const days = wholeNumberOf(text, Math.round);
  return days === 0 ? DEFAULT_REMINDER_DAYS : days;
}

function locationHelp(mode: "desktop" | "browser", dataDir: string): string {
  const where =
    `${constants.appName} keeps one schedule file in ${dataFolderText}, never in the install folder. ` +
    "When the app closes it overwrites a single backup, backup/dovanta-backup.sqlite.";
  return mode === "browser"
    ? `${where} This browser preview stores that data in local storage and downloads a JSON file for a copy outside this PC. The installed app writes real SQLite files.`
    : `${where} Files on this PC: ${dataDir}.`;
}

export function BackupsCard() {
  const { data, mode, dataDir, closeBackup, backupNow, chooseBackupFolder, restore, restoreNamed, refreshBackups } =
    useSchedule();
  const write = useWrite();
  const [message, setMessage] = useState<string | null>(null);
  // The screen is inert while a copy or a restore runs; the button pressed has the keyboard again after it.
  const keep = useKeepFocus();
  const { backupFolder, lastOffpcBackupAt, offpcReminderDays } = data.settings;
  // The reminder box keeps its own text while it is typed in, so that clearing it to type a new
  // number does not put the stored 14 back under the cursor.
  const days = useNumberDraft(offpcReminderDays);

  // An edit that the host refuses stays on screen; the save queue's failure is not shown here.
  const save = (mutate: (settings: typeof data.settings) => void) => write((d) => mutate(d.settings));

  async function copyNow() {
    if (!backupFolder) {
      setMessage("Choose a folder first.");
      return;
    }
    // Any failure reads the same; the browser's own storage texts would mean nothing to a planner.
    try {
      const path = await backupNow();
      setMessage(path ? `Copied to ${path}` : COPY_FAILED);
    } catch {
      setMessage(COPY_FAILED);
    }
    await refreshBackups().catch(() => undefined);
  }

  async function restoreCloseBackup(path: string) {
    try {
      await restoreNamed(path);
      setMessage("Restored the on-close backup.");
    } catch (failure) {
      setMessage(failureText(failure));
    }
  }

  async function restoreFromFile() {
    try {
      if (await restore()) setMessage("Restored.");
    } catch (failure) {
      setMessage(failureText(failure));
    }
  }

  return (
    <section className="card stack" id="backups">
      <h2>Backups</h2>
      <p className="help">{locationHelp(mode, dataDir)}</p>
      <p className="help">
        Saved when the app last closed: {closeBackup?.modifiedAt ? shortTime(closeBackup.modifiedAt) : "not yet"}
      </p>
      {closeBackup && (
        <button type="button" className="ghost" onClick={(event) => void keep(event, () => restoreCloseBackup(closeBackup.path))}>
          Restore that copy
        </button>
      )}
      <div className="row">
        <InputField
          label="Off-PC folder"
          size="grow"
          type="text"
          value={backupFolder ?? ""}
          onText={(folder) => save((s) => (s.backupFolder = folder === "" ? null : folder))}
        />
        <button type="button" className="ghost" onClick={() => void chooseBackupFolder().catch(() => undefined)}>
          Browse
        </button>
      </div>
      <InputField
        label="Remind after this many days"
        type="number"
        min={1}
        value={days.shown}
        onText={(text) => {
          const stored = reminderDaysFrom(text);
          days.typed(text, stored);
          if (stored !== null) save((s) => (s.offpcReminderDays = stored));
        }}
        onBlur={days.leave}
      />
      <p className="help">Last off-PC backup: {lastOffpcBackupAt ? shortTime(lastOffpcBackupAt) : "never"}</p>
      {message !== null && <p className="help">{message}</p>}
      <div className="cluster">
        <button type="button" className="primary" onClick={(event) => void keep(event, copyNow)}>
          Back up now
        </button>
        <button type="button" className="ghost" onClick={(event) => void keep(event, restoreFromFile)}>
          Restore from a file
        </button>
      </div>
    </section>
  );
}
