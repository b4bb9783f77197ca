// The page's client for the shell's opener plugin: addresses and files in the system's programs.
import { invoke } from "./core";

/** Opens an http, https, mailto or tel address with the system's default program. */
export async function openUrl(url: string): Promise<void> {
  await invoke("plugin:opener|open_url", { url });
}

/** Opens a file with its default program. */
export async function openPath(path: string): Promise<void> {
  await invoke("plugin:opener|open_path", { path });
}

/** Shows the file (or files) selected in the file manager. */
export async function revealItemInDir(path: string | string[]): Promise<void> {
  await invoke("plugin:opener|reveal_item_in_dir", { paths: Array.isArray(path) ? path : [path] });
}
