// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { BrowserStorage } from "./BrowserStorage";
import { DesktopStorage } from "./DesktopStorage";
import { createStorage, isDesktop } from "./storage";

const host = window as { __DOVANTA_IPC__?: unknown };
afterEach(() => {
  delete host.__DOVANTA_IPC__;
});

describe("createStorage", () => {
  it.each([
    ["no page bridge", undefined, false, BrowserStorage, "browser"],
    ["a null bridge", null, false, BrowserStorage, "browser"],
    ["the shell's page bridge", { invoke: async () => null }, true, DesktopStorage, "desktop"],
  ])("with %s", (_case, bridge, desktop, kind, mode) => {
    if (bridge !== undefined) host.__DOVANTA_IPC__ = bridge;
    expect(isDesktop()).toBe(desktop);
    const storage = createStorage();
    expect(storage).toBeInstanceOf(kind);
    expect(storage.mode).toBe(mode);
  });
});
