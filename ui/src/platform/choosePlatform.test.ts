// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { BrowserStorage } from "../state/BrowserStorage";
import { DesktopStorage } from "../state/DesktopStorage";
import { choosePlatform, isDesktop } from "./choosePlatform";

const host = window as { __DOVANTA_IPC__?: unknown };
afterEach(() => {
  delete host.__DOVANTA_IPC__;
});

describe("choosePlatform", () => {
  it.each([
    ["no page bridge", undefined, false, BrowserStorage, "browser"],
    ["a null bridge", null, false, BrowserStorage, "browser"],
    ["the shell's page bridge", { invoke: async () => null }, true, DesktopStorage, "desktop"],
  ])("with %s", (_case, bridge, desktop, kind, mode) => {
    if (bridge !== undefined) host.__DOVANTA_IPC__ = bridge;
    expect(isDesktop()).toBe(desktop);
    const platform = choosePlatform();
    expect(platform.mode).toBe(mode);
    const storage = platform.storage;
    expect(storage).toBeInstanceOf(kind);
    expect(storage.mode).toBe(mode);
  });
});
