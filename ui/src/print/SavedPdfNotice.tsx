// The notice of the last PDF save (filled in shortly).
export function SavedPdfNotice(_props: { saved: string | null; error: string | null; onOpen: (folder: boolean) => void }) {
  return null;
}
