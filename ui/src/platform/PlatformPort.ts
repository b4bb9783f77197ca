// The page's one way to the platform it runs on: storage, dialogs, PDF output, HTTP and the opener.
import type { StorageAdapter } from "../state/storageAdapter";

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: { name: string; extensions: string[] }[];
}

export interface HttpPort {
  /** A GET of the address; any HTTP status resolves, a refused address or failed transfer rejects. */
  get(url: string): Promise<Response>;
}

export interface OpenerPort {
  /** Opens an address in the system's browser, or a new tab in the browser preview. */
  openUrl(address: string): Promise<void>;
  /** Opens a file with its default program. */
  openPath(path: string): Promise<void>;
  /** Shows the file selected in the file manager. */
  revealItemInDir(path: string): Promise<void>;
}

export interface DialogPort {
  /** The save dialog: the chosen path, or null when the user cancelled. */
  saveFile(options: SaveDialogOptions): Promise<string | null>;
}

export interface PdfPort {
  /** Writes the shown month's sheet on this paper to the file at `path`. */
  save(path: string, paper: string): Promise<void>;
}

export interface PlatformPort {
  readonly mode: "desktop" | "browser";
  readonly storage: StorageAdapter;
  readonly http: HttpPort;
  readonly opener: OpenerPort;
  /** Native dialogs: null in the browser preview, which has none. */
  readonly dialogs: DialogPort | null;
  /** PDF output: null in the browser preview, which cannot write a file. */
  readonly pdf: PdfPort | null;
}
