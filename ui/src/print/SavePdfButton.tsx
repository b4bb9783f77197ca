// The Save as PDF button that the month screen and the print preview share.
import { useKeepFocus } from "../fields";
import type { SavePdf } from "./useSavePdf";

// The "Save as PDF" button of a screen's own flow: disabled, and saying so, while a save runs; it has
// the keyboard again afterwards.
export function SavePdfButton({ pdf }: { pdf: SavePdf }) {
  const keep = useKeepFocus();
  return (
    <button type="button" className="primary" disabled={pdf.busy} onClick={(event) => void keep(event, pdf.save)}>
      {pdf.busy ? "Saving PDF…" : "Save as PDF"}
    </button>
  );
}
