import type { SavePdf } from "./useSavePdf";

// The print preview screen (filled in shortly).
export function PrintPreview(_props: { pdf: SavePdf }) {
  return null;
}
