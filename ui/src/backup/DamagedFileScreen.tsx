// Shown in place of everything else while the schedule file needs restoring.
import { useState } from "react";
import type { BackupInfo } from "../engine/types";
import { failureText } from "./failureText";
import "./backup.css";

export const DAMAGED_DEFAULT_TEXT = "The database failed its integrity check. The current file was left untouched.";

export interface DamagedFileScreenProps {
  error: string | null;
  closeBackup: BackupInfo | null;
  restoreNamed(path: string): Promise<void>;
  restore(): Promise<boolean>;
}

export function DamagedFileScreen({ error, closeBackup, restoreNamed, restore }: DamagedFileScreenProps) {
  const [failure, setFailure] = useState<string | null>(null);

  const run = (action: () => Promise<unknown>) => {
    action().catch((e: unknown) => setFailure(failureText(e)));
  };

  return (
    <div className="center-page">
      <div className="card stack" id="damaged-file">
        <h1>The schedule file did not check out</h1>
        <p className="help">{failure ?? error ?? DAMAGED_DEFAULT_TEXT}</p>
        {closeBackup ? (
          <button type="button" className="primary" onClick={() => run(() => restoreNamed(closeBackup.path))}>
            Restore the copy saved when the app last closed
            {closeBackup.modifiedAt ? ` (${closeBackup.modifiedAt})` : ""}
          </button>
        ) : (
          <p className="help">No on-close backup was found.</p>
        )}
        <button type="button" className="ghost" onClick={() => run(restore)}>
          Restore from a file
        </button>
      </div>
    </div>
  );
}
