import { describe, expect, it } from "vitest";
import { compareVersions, parseVersionInfo } from "./versions";

const sign = (n: number) => Math.sign(n);

describe("compareVersions", () => {
  it.each([
    ["1.2", "1.2.0", 0],
    ["1.1.5", "v1.1.5", 0],
    ["V1.1.5", "1.1.5", 0],
    ["  v1.1.5  ", "1.1.5", 0],
    ["1.10.0", "1.9.9", 1],
    ["v1.10.0", "1.9.9", 1],
    ["2", "1.99", 1],
    ["1.0.9", "1.1.5", -1],
    ["1.2.0-beta", "1.2.0", 0],
    ["1.x", "1.0", 0],
    ["1.1.5.1", "1.1.5", 1],
    ["1.1.5.0.0", "1.1.5", 0],
    ["1. +2", "1.2", 0],
    ["1.-2", "1.0", -1],
    ["vv1.2", "0.2.0", 0],
    ["", "0", 0],
  ])("%j against %j has the sign %i", (a, b, expected) => {
    expect(sign(compareVersions(a, b))).toBe(expected);
  });

  it("gives the difference at the first position that differs", () => {
    expect(compareVersions("1.4.9", "1.2.0")).toBe(2);
    expect(compareVersions("1.2.0", "1.2.7")).toBe(-7);
  });
});

describe("parseVersionInfo", () => {
  const url = "https://quenwick.example/downloads/dovanta/Dovanta-1.2.0.msi";

  it.each([
    [{ latest: "1.1.5", download_url: url }, "current"],
    [{ latest: "1.1", download_url: url }, "current"],
    [{ latest: "v1.1.5", download_url: url }, "current"],
    [{ latest: "1.0.9", download_url: url }, "current"],
    [{ latest: "1.1.6", download_url: url }, "available"],
    [{ latest: "1.2.0" }, "error"],
    [{ latest: "1.2.0", download_url: "" }, "error"],
    [{ latest: 1.2, download_url: url }, "error"],
    [{ latest: "", download_url: url }, "error"],
    [{ download_url: url }, "error"],
    [["1.2.0", url], "error"],
    [null, "error"],
    [12, "error"],
    ["1.2.0", "error"],
  ])("%j gives %s", (document, status) => {
    expect(parseVersionInfo(document, "1.1.5").status).toBe(status);
  });

  it("offers a newer version with its optional texts, empty when missing or not texts", () => {
    expect(
      parseVersionInfo({ latest: "1.2.0", released: "2026-04-01", notes: "Faster printing.", download_url: url, extra: 1 }, "1.1.5"),
    ).toEqual({
      status: "available",
      current: "1.1.5",
      info: { latest: "1.2.0", released: "2026-04-01", downloadUrl: url, notes: "Faster printing." },
    });
    expect(parseVersionInfo({ latest: "1.2.0", released: 20260401, notes: null, download_url: url }, "1.1.5")).toEqual({
      status: "available",
      current: "1.1.5",
      info: { latest: "1.2.0", released: "", downloadUrl: url, notes: "" },
    });
  });

  it("compares with the program's own version by default", () => {
    expect(parseVersionInfo({ latest: "1.1.5", download_url: url })).toEqual({ status: "current", current: "1.1.5" });
  });
});
