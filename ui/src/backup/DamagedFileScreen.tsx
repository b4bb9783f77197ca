// Shown in place of everything else while the schedule file needs restoring, and, with `newFile`,
// before the setup wizard while the schedule file is new but the close backup holds a schedule.
import { useState, type MouseEvent } from "react";
import type { BackupInfo } from "../engine/types";
import { useKeepFocus } from "../fields";
import { failureText } from "./failureText";
import "./backup.css";

export const DAMAGED_DEFAULT_TEXT = "The database failed its integrity check. The current file was left untouched.";
export const NEW_FILE_HEADING = "The schedule file is new";
export const NEW_FILE_TEXT = "The schedule file holds nothing yet, but the copy saved when the app last closed holds a schedule.";
export const START_NEW_TEXT = "Start a new schedule";

export interface DamagedFileScreenProps {
  error: string | null;
  closeBackup: BackupInfo | null;
  restoreNamed(path: string): Promise<void>;
  restore(): Promise<boolean>;
  /** The offer before the setup wizard, which the planner may also decline. */
  newFile?: { startNew(): void };
}

export function DamagedFileScreen({ error, closeBackup, restoreNamed, restore, newFile }: DamagedFileScreenProps) {
  const [failure, setFailure] = useState<string | null>(null);
  // The screen is inert while a restore runs; after a failed one the button pressed has the keyboard again.
  const keep = useKeepFocus();

  const run = (event: MouseEvent<HTMLElement>, action: () => Promise<unknown>) =>
    void keep(event, () => action().catch((e: unknown) => setFailure(failureText(e))));

  return (
    <div className="center-page">
      <div className="card stack" id="damaged-file">
        <h1>{newFile ? NEW_FILE_HEADING : "The schedule file did not check out"}</h1>
        <p className="help">{failure ?? (newFile ? NEW_FILE_TEXT : error ?? DAMAGED_DEFAULT_TEXT)}</p>
        {closeBackup ? (
          <button type="button" className="primary" onClick={(event) => run(event, () => restoreNamed(closeBackup.path))}>
            Restore the copy saved when the app last closed
            {closeBackup.modifiedAt ? ` (${closeBackup.modifiedAt})` : ""}
          </button>
        ) : (
          <p className="help">No on-close backup was found.</p>
        )}
        <button type="button" className="ghost" onClick={(event) => run(event, restore)}>
          Restore from a file
        </button>
        {newFile && (
          <button type="button" className="ghost" onClick={newFile.startNew}>
            {START_NEW_TEXT}
          </button>
        )}
      </div>
    </div>
  );
}
