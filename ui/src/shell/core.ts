// The page's client for the host's commands over the shell's page bridge.
import { argumentsParts } from "./argumentsJson";

export type InvokeArgs = Record<string, unknown>;

interface PageBridge {
  invoke(command: string, args?: object): Promise<unknown>;
  /** The same call with the arguments' JSON text in parts, joined by the host. */
  invokeParts?(command: string, parts: string[]): Promise<unknown>;
}

declare global {
  interface Window {
    __DOVANTA_IPC__?: PageBridge;
  }
}

export const NO_BRIDGE = "The desktop bridge is not available.";

/**
 * Sends one command to the host. Resolves with the reply's value; rejects with the host's or
 * the shell's plain rejection text. Where the bridge takes the arguments' JSON text in parts, it
 * is written here, so that lists sent before unchanged are neither written nor sent again (see
 * argumentsJson).
 */
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  const bridge = typeof window === "undefined" ? undefined : window.__DOVANTA_IPC__;
  if (!bridge) return Promise.reject(NO_BRIDGE);
  if (!bridge.invokeParts) return bridge.invoke(command, args) as Promise<T>;
  let parts: string[];
  try {
    parts = argumentsParts(args) ?? ["{}"];
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
  return bridge.invokeParts(command, parts) as Promise<T>;
}
