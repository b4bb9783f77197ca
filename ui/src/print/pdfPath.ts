// File names and paths of the Save-as-PDF flow.

export const CHOOSE_MONTH_MESSAGE = "Choose a month before saving a PDF.";

/** Four digits, "-" and a month 01 to 12; the page address uses the same test for the preview's month. */
export function isPdfMonth(month: string): boolean {
  return /^\d{4}-(0[1-9]|1[0-2])$/.test(month);
}

export function pdfFileName(month: string): string {
  if (!isPdfMonth(month)) throw new Error(CHOOSE_MONTH_MESSAGE);
  return `Schedule-${month}.pdf`;
}

/** The path the save dialog proposes: the file name inside the data folder, with the folder's own separator. */
export function defaultPdfPath(dataDir: string, month: string): string {
  const name = pdfFileName(month);
  const folder = dataDir.trim().replace(/[\\/]+$/, "");
  if (folder === "" || folder.startsWith("Browser")) return name;
  return folder + (folder.includes("\\") ? "\\" : "/") + name;
}

export type NormalizedPdfPath = { ok: false; cancelled: true } | { ok: true; path: string };

export function normalizePdfPath(chosen: string | null | undefined): NormalizedPdfPath {
  const path = (chosen ?? "").trim();
  if (path === "") return { ok: false, cancelled: true };
  return { ok: true, path: path.toLowerCase().endsWith(".pdf") ? path : `${path}.pdf` };
}
