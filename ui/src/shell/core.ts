// The page's client for the host's commands over the shell's page bridge.

export type InvokeArgs = Record<string, unknown>;

interface PageBridge {
  invoke(command: string, args?: object): Promise<unknown>;
}

declare global {
  interface Window {
    __DOVANTA_IPC__?: PageBridge;
  }
}

export const NO_BRIDGE = "The desktop bridge is not available.";

/**
 * Sends one command to the host. Resolves with the reply's value; rejects with the host's or
 * the shell's plain rejection text.
 */
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  const bridge = typeof window === "undefined" ? undefined : window.__DOVANTA_IPC__;
  if (!bridge) return Promise.reject(NO_BRIDGE);
  return bridge.invoke(command, args) as Promise<T>;
}
