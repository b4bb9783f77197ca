// The print preview screen: the shown month's sheet as it prints, with Back, Print and Save as PDF.
import { constants } from "../constants";
import { useSchedule } from "../state";
import { pdfFileName } from "./pdfPath";
import { PrintSheet } from "./PrintSheet";
import { SavePdfButton } from "./SavePdfButton";
import { SavedPdfNotice } from "./SavedPdfNotice";
import type { SavePdf } from "./useSavePdf";
import "./preview.css";

/** The page rule that makes printing follow the paper setting. */
export function pageRule(paper: string): string {
  return `@page { size: ${paper} portrait; margin: 0.2in; }`;
}

// The shown month's sheet as it will print, under a bar with Back, Print and Save as PDF.
// `pdf` is the frame's own Save-as-PDF flow, so its notice outlives the screen.
export function PrintPreview({ pdf }: { pdf: SavePdf }) {
  const { data, shown, month, today, setView } = useSchedule();
  if (!shown) return null;
  const paper = data.settings.paper;
  let fileName: string;
  try {
    fileName = pdfFileName(shown.month);
  } catch {
    fileName = pdfFileName(month);
  }
  return (
    <div className="preview-frame">
      <style>{pageRule(paper)}</style>
      <div className="preview-bar no-print">
        <h1>Print preview</h1>
        <button type="button" className="ghost" onClick={() => setView("month")}>
          Back
        </button>
        <button type="button" className="primary" onClick={() => window.print()}>
          Print
        </button>
        <SavePdfButton pdf={pdf} />
      </div>
      <p className="help no-print" style={{ maxWidth: "8.5in", margin: "0 auto 8px" }}>
        {`One ${paper} page. Print sends it to the printer. Save as PDF writes ${fileName} into Documents/${constants.dataDirName}.`}
      </p>
      <SavedPdfNotice saved={pdf.saved} error={pdf.error} onOpen={(folder) => void pdf.openSaved(folder)} />
      <div className="sheet-wrap">
        <PrintSheet data={data} built={shown} today={today} />
      </div>
    </div>
  );
}
