// The page's client for the shell's dialog plugin: file choosers and message boxes.
import { invoke } from "./core";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export type MessageKind = "info" | "warning" | "error";

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
}

/** A chosen path, several with `multiple`, or null when the user cancelled. */
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { ...options });
}

/** The chosen file path, or null when the user cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { ...options });
}

function messageArgs(text: string, options: MessageOptions | string | undefined, buttons?: string) {
  const given = typeof options === "string" ? { title: options } : (options ?? {});
  return buttons === undefined ? { message: text, ...given } : { message: text, ...given, buttons };
}

/** Shows a message box; resolves once it is closed. */
export async function message(text: string, options?: MessageOptions | string): Promise<void> {
  await invoke("plugin:dialog|message", messageArgs(text, options));
}

/** Asks Yes/No; true exactly when the answer is Yes. */
export async function ask(text: string, options?: MessageOptions | string): Promise<boolean> {
  return (await invoke("plugin:dialog|message", messageArgs(text, options, "YesNo"))) === "Yes";
}

/** Asks OK/Cancel; true exactly when the answer is OK. */
export async function confirm(text: string, options?: MessageOptions | string): Promise<boolean> {
  return (await invoke("plugin:dialog|message", messageArgs(text, options, "OkCancel"))) === "Ok";
}
