export interface PdfSaveState {
  busy: boolean;
  saved: string | null;
  error: string | null;
}

export interface SavePdf extends PdfSaveState {
  save: () => Promise<void>;
  openSaved: (folder: boolean) => Promise<void>;
}

// The Save-as-PDF flow of one screen (filled in shortly).
export function useSavePdf(_month: string, _paper: string, _dataDir: string): SavePdf {
  return { busy: false, saved: null, error: null, save: async () => {}, openSaved: async () => {} };
}
