import { describe, expect, it } from "vitest";
import { CHOOSE_MONTH_MESSAGE, defaultPdfPath, normalizePdfPath, pdfFileName } from "./pdfPath";

describe("pdfFileName", () => {
  it.each([
    ["2026-03", "Schedule-2026-03.pdf"],
    ["2026-12", "Schedule-2026-12.pdf"],
    ["0001-01", "Schedule-0001-01.pdf"],
  ])("%s gives %s", (month, name) => {
    expect(pdfFileName(month)).toBe(name);
  });

  it.each(["2026-13", "2026-00", "2026-3", "26-03", "2026-03-01", " 2026-03", "", "abcd-ef"])("refuses %j", (month) => {
    expect(() => pdfFileName(month)).toThrow(CHOOSE_MONTH_MESSAGE);
  });
});

describe("defaultPdfPath", () => {
  it.each([
    ["C:\\Users\\A\\Documents\\Dovanta\\", "C:\\Users\\A\\Documents\\Dovanta\\Schedule-2026-03.pdf"],
    ["/home/a/Documents/Dovanta/", "/home/a/Documents/Dovanta/Schedule-2026-03.pdf"],
    ["  /home/a/Documents/Dovanta//  ", "/home/a/Documents/Dovanta/Schedule-2026-03.pdf"],
    ["C:/mixed\\folder/", "C:/mixed\\folder\\Schedule-2026-03.pdf"],
    ["", "Schedule-2026-03.pdf"],
    ["   ", "Schedule-2026-03.pdf"],
    ["Browser storage", "Schedule-2026-03.pdf"],
    ["/", "Schedule-2026-03.pdf"],
  ])("data folder %j proposes %j", (dataDir, expected) => {
    expect(defaultPdfPath(dataDir, "2026-03")).toBe(expected);
  });

  it("refuses a bad month before looking at the folder", () => {
    expect(() => defaultPdfPath("/home/a", "2026-13")).toThrow(CHOOSE_MONTH_MESSAGE);
  });
});

describe("normalizePdfPath", () => {
  it.each([
    ["D:\\out\\March", { ok: true, path: "D:\\out\\March.pdf" }],
    ["D:\\out\\March.PDF", { ok: true, path: "D:\\out\\March.PDF" }],
    ["  /tmp/a.pdf  ", { ok: true, path: "/tmp/a.pdf" }],
    ["/tmp/a.pdf.txt", { ok: true, path: "/tmp/a.pdf.txt.pdf" }],
    ["   ", { ok: false, cancelled: true }],
    ["", { ok: false, cancelled: true }],
    [null, { ok: false, cancelled: true }],
    [undefined, { ok: false, cancelled: true }],
  ])("%j gives %j", (chosen, expected) => {
    expect(normalizePdfPath(chosen)).toEqual(expected);
  });
});
