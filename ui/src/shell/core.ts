// The page's client for the host's commands over the shell's page bridge.
import { argumentsJson } from "./argumentsJson";

export type InvokeArgs = Record<string, unknown>;

interface PageBridge {
  invoke(command: string, args?: object): Promise<unknown>;
  /** The same call with the arguments already written as JSON text. */
  invokeJson?(command: string, argsJson: string): Promise<unknown>;
}

declare global {
  interface Window {
    __DOVANTA_IPC__?: PageBridge;
  }
}

export const NO_BRIDGE = "The desktop bridge is not available.";

/**
 * Sends one command to the host. Resolves with the reply's value; rejects with the host's or
 * the shell's plain rejection text. The arguments are written here where the bridge takes JSON
 * text, so that lists sent before unchanged are not written again (see argumentsJson).
 */
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  const bridge = typeof window === "undefined" ? undefined : window.__DOVANTA_IPC__;
  if (!bridge) return Promise.reject(NO_BRIDGE);
  if (!bridge.invokeJson) return bridge.invoke(command, args) as Promise<T>;
  let json: string | undefined;
  try {
    json = argumentsJson(args);
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
  return bridge.invokeJson(command, json ?? "{}") as Promise<T>;
}
