// Step 5: the current month of the trial dataset as it will print.
import { useMemo } from "react";
import { buildMonth } from "../engine";
import type { Dataset } from "../engine/types";
import { PrintSheet } from "../print/PrintSheet";

export function PreviewStep({ trial, month, today }: { trial: Dataset; month: string; today: string }) {
  const built = useMemo(() => buildMonth(trial, month), [trial, month]);
  return (
    <>
      <h2 tabIndex={-1}>Preview</h2>
      <p className="help">{`This is ${month} from the setup above. Nothing is saved until you finish.`}</p>
      {/* The sheet scrolls inside its box, which Tab reaches so that the arrow and page keys scroll it. */}
      <div className="sheet-wrap" tabIndex={0} role="region" aria-label={`Print preview of ${month}`}>
        <PrintSheet data={trial} built={built} today={today} />
      </div>
    </>
  );
}
