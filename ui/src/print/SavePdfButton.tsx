// The Save as PDF button that the month screen and the print preview share.
import type { SavePdf } from "./useSavePdf";

// The "Save as PDF" button of a screen's own flow: disabled, and saying so, while a save runs.
export function SavePdfButton({ pdf }: { pdf: SavePdf }) {
  return (
    <button type="button" className="primary" disabled={pdf.busy} onClick={() => void pdf.save()}>
      {pdf.busy ? "Saving PDF…" : "Save as PDF"}
    </button>
  );
}
