// The Save-as-PDF flow of one screen: the save dialog, the PDF output under a time limit, and opening the written file.
import { useCallback, useState } from "react";
import { usePlatform } from "../platform/PlatformContext";
import { defaultPdfPath, normalizePdfPath } from "./pdfPath";
import { PDF_SAVE_TIMEOUT_MS, PDF_TIMEOUT_MESSAGE, withTimeout } from "./withTimeout";

export interface PdfSaveState {
  busy: boolean;
  saved: string | null;
  error: string | null;
}

export interface SavePdf extends PdfSaveState {
  save: () => Promise<void>;
  openSaved: (folder: boolean) => Promise<void>;
}

export const BROWSER_PDF_MESSAGE = "Save as PDF writes the file from the installed desktop app.";
const SAVE_FAILED = "Could not save the PDF.";
const OPEN_FAILED = "Could not open that file.";

/** A failure raised inside the page shows its own message; a host or plugin rejection (a bare text) shows `fallback`. */
function failureText(failure: unknown, fallback: string): string {
  return failure instanceof Error ? failure.message : fallback;
}

export function useSavePdf(month: string, paper: string, dataDir: string): SavePdf {
  const { dialogs, pdf, opener } = usePlatform();
  const [state, setState] = useState<PdfSaveState>({ busy: false, saved: null, error: null });

  const save = useCallback(async () => {
    setState({ busy: true, saved: null, error: null });
    if (dialogs === null || pdf === null) {
      setState({ busy: false, saved: null, error: BROWSER_PDF_MESSAGE });
      return;
    }
    try {
      const answer = await dialogs.saveFile({
        title: "Save the calendar as a PDF",
        defaultPath: defaultPdfPath(dataDir, month),
        filters: [{ name: "PDF", extensions: ["pdf"] }],
      });
      const chosen = normalizePdfPath(answer);
      if (!chosen.ok) {
        setState({ busy: false, saved: null, error: null });
        return;
      }
      await withTimeout(pdf.save(chosen.path, paper), PDF_SAVE_TIMEOUT_MS, PDF_TIMEOUT_MESSAGE);
      setState({ busy: false, saved: chosen.path, error: null });
    } catch (failure) {
      setState({ busy: false, saved: null, error: failureText(failure, SAVE_FAILED) });
    }
  }, [dialogs, pdf, month, paper, dataDir]);

  const saved = state.saved;
  const openSaved = useCallback(
    async (folder: boolean) => {
      if (saved === null) return;
      try {
        await (folder ? opener.revealItemInDir(saved) : opener.openPath(saved));
      } catch (failure) {
        setState({ busy: false, saved, error: failureText(failure, OPEN_FAILED) });
      }
    },
    [opener, saved],
  );

  return { ...state, save, openSaved };
}
