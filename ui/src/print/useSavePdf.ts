import { useCallback, useState } from "react";
import { isDesktop } from "../state/storage";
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

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;
type SaveDialog = (options: Record<string, unknown>) => Promise<unknown>;
type OpenPath = (path: string) => Promise<unknown>;

// The shell's page clients, each loaded on first use.
let invokeClient: Promise<Invoke> | null = null;
let saveDialogClient: Promise<SaveDialog> | null = null;
let openerClient: Promise<{ openPath: OpenPath; revealItemInDir: OpenPath }> | null = null;

function loadClients() {
  invokeClient ??= import("../shell/core").then((m) => m.invoke as Invoke);
  saveDialogClient ??= import("../shell/dialog").then((m) => m.save as SaveDialog);
  return Promise.all([saveDialogClient, invokeClient]);
}

function loadOpener() {
  openerClient ??= import("../shell/opener").then((m) => ({
    openPath: m.openPath as OpenPath,
    revealItemInDir: m.revealItemInDir as OpenPath,
  }));
  return openerClient;
}

/** A failure raised inside the page shows its own message; a host or plugin rejection (a bare text) shows `fallback`. */
function failureText(failure: unknown, fallback: string): string {
  return failure instanceof Error ? failure.message : fallback;
}

// The Save-as-PDF flow of one screen: the save dialog, the host's PDF command under a time limit,
// and opening the written file.
export function useSavePdf(month: string, paper: string, dataDir: string): SavePdf {
  const [state, setState] = useState<PdfSaveState>({ busy: false, saved: null, error: null });

  const save = useCallback(async () => {
    setState({ busy: true, saved: null, error: null });
    if (!isDesktop()) {
      setState({ busy: false, saved: null, error: BROWSER_PDF_MESSAGE });
      return;
    }
    try {
      const [saveDialog, invoke] = await loadClients();
      const answer = await saveDialog({
        title: "Save the calendar as a PDF",
        defaultPath: defaultPdfPath(dataDir, month),
        filters: [{ name: "PDF", extensions: ["pdf"] }],
      });
      const chosen = normalizePdfPath(typeof answer === "string" ? answer : null);
      if (!chosen.ok) {
        setState({ busy: false, saved: null, error: null });
        return;
      }
      await withTimeout(invoke("save_schedule_pdf", { path: chosen.path, paper }), PDF_SAVE_TIMEOUT_MS, PDF_TIMEOUT_MESSAGE);
      setState({ busy: false, saved: chosen.path, error: null });
    } catch (failure) {
      setState({ busy: false, saved: null, error: failureText(failure, SAVE_FAILED) });
    }
  }, [month, paper, dataDir]);

  const saved = state.saved;
  const openSaved = useCallback(
    async (folder: boolean) => {
      if (saved === null) return;
      try {
        const opener = await loadOpener();
        await (folder ? opener.revealItemInDir(saved) : opener.openPath(saved));
      } catch (failure) {
        setState({ busy: false, saved, error: failureText(failure, OPEN_FAILED) });
      }
    },
    [saved],
  );

  return { ...state, save, openSaved };
}
