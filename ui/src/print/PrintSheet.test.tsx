// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { emptyDataset, formatDate, daysInMonth, weekdayOf } from "../engine";
import type { BuiltDay, BuiltMonth, Dataset, DayLine, Settings } from "../engine/types";
import { PrintSheet } from "./PrintSheet";

afterEach(cleanup);

function dataset(settings: Partial<Settings> = {}): Dataset {
  const data = emptyDataset();
  data.settings = {
    ...data.settings,
    titleFormat: "{Month} {YYYY}",
    subtitle: "Station 4",
    footerEnabled: true,
    footerFormat: "Printed on {M/D/YYYY}",
    showMiniCalendars: true,
    paper: "letter",
    ...settings,
  };
  return data;
}

const shiftLine = (text: string): DayLine => ({
  kind: "shift", text, bold: false, align: "left", shiftId: 1, personId: 1, status: "filled", source: "rotation",
});
const offLine = (text: string): DayLine => ({ kind: "timeoff", text, bold: false, align: "right", personId: 2 });
const eventLine = (text: string, bold: boolean): DayLine => ({ kind: "event", text, bold, align: "left" });

/** A built month whose days carry the given lines (by day number); other days have no lines. */
function built(month: string, lines: Record<number, DayLine[]> = {}, skipDays: number[] = []): BuiltMonth {
  const [y, m] = month.split("-").map(Number);
  const days: BuiltDay[] = [];
  for (let d = 1; d <= daysInMonth(y, m); d++) {
    if (skipDays.includes(d)) continue;
    const date = formatDate(y, m, d);
    days.push({ date, weekday: weekdayOf(date), lines: lines[d] ?? [], slots: [], flags: [] });
  }
  return { month, days, flags: [], gaps: [], entries: [] };
}

function sheet(data: Dataset, month: BuiltMonth, today = "2026-03-05") {
  const { container } = render(<PrintSheet data={data} built={month} today={today} />);
  return container.querySelector("article")!;
}

const cellsOf = (article: Element) => Array.from(article.querySelectorAll(".print-days > div"));

describe("PrintSheet", () => {
  it("lays out the heading parts in order with their texts", () => {
    const article = sheet(dataset(), built("2026-03"));
    expect(article.className).toBe("print-sheet letter");
    expect(article.getAttribute("aria-label")).toBe("March 2026 print layout");
    expect(Array.from(article.children).map((child) => `${child.tagName}.${child.className}`)).toEqual([
      "H1.print-title", "P.print-sub", "DIV.print-dow", "DIV.print-days", "P.print-foot",
    ]);
    expect(article.querySelector(".print-title")!.textContent).toBe("March 2026");
    expect(article.querySelector(".print-sub")!.textContent).toBe("Station 4");
    expect(Array.from(article.querySelectorAll(".print-dow > div")).map((d) => d.textContent)).toEqual([
      "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
    ]);
    expect(article.querySelector(".print-foot")!.textContent).toBe("Printed on 3/5/2026");
    expect((article.querySelector(".print-days") as HTMLElement).style.gridTemplateRows).toBe("repeat(5, minmax(0, 1fr))");
  });

  it.each([
    ["footer off", { footerEnabled: false }],
    ["an empty footer format", { footerFormat: "" }],
  ])("has no footer with %s, and keeps an empty subtitle paragraph", (_name, settings) => {
    const article = sheet(dataset({ ...settings, subtitle: "" }), built("2026-03"));
    expect(article.querySelector(".print-foot")).toBeNull();
    expect(article.querySelector(".print-sub")!.textContent).toBe("");
  });

  it.each([
    ["legal", "print-sheet legal"],
    ["a4", "print-sheet a4"],
  ])("takes the paper %s into its classes unchanged", (paper, className) => {
    expect(sheet(dataset({ paper }), built("2026-03")).className).toBe(className);
  });

  it("places day cells by date with their lines and classes", () => {
    const article = sheet(
      dataset(),
      built("2026-08", { 1: [shiftLine("Ann D"), offLine("Bob VAC"), eventLine("Drill", true), eventLine("Payday", false)] }, [2]),
    );
    const first = article.querySelector('[data-date="2026-08-01"]') as HTMLElement;
    expect(first.className).toBe("print-cell");
    expect([first.style.gridColumn, first.style.gridRow]).toEqual(["7", "1"]);
    expect(Array.from(first.children).map((c) => [c.className, c.textContent])).toEqual([
      ["print-num", "1"],
      ["day-line left", "Ann D"],
      ["day-line right", "Bob VAC"],
      ["day-line left bold", "Drill"],
      ["day-line left", "Payday"],
    ]);
    const withoutDay = article.querySelector('[data-date="2026-08-02"]')!;
    expect(Array.from(withoutDay.children).map((c) => c.textContent)).toEqual(["2"]);
    const last = article.querySelector('[data-date="2026-08-31"]') as HTMLElement;
    expect([last.style.gridColumn, last.style.gridRow]).toEqual(["2", "6"]);
  });

  it.each([
    // month, rendered cells, [which, grid-column, grid-row, span, month name]
    ["2026-03", 33, [["previous", "4 / span 2", "5", "2", "February"], ["next", "6 / span 2", "5", "2", "April"]]],
    ["2026-08", 40, [["previous", "4 / span 2", "6", "2", "July"], ["next", "6 / span 2", "6", "2", "September"]]],
    ["2026-05", 38, [["previous", "2 / span 3", "6", "3", "April"], ["next", "5 / span 3", "6", "3", "June"]]],
    ["2026-01", 33, [["previous", "1 / span 2", "1", "2", "December"], ["next", "3 / span 2", "1", "2", "February"]]],
    ["2026-07", 35, [["previous", "2 / span 1", "1", "1", "June"], ["next", "3 / span 1", "1", "1", "August"]]],
    ["2026-02", 28, []],
    ["2026-12", 35, [["previous", "6 / span 1", "5", "1", "November"], ["next", "7 / span 1", "5", "1", "January"]]],
  ] as const)("puts the small calendars of %s into its blank cells", (month, rendered, minis) => {
    const article = sheet(dataset(), built(month));
    expect(cellsOf(article)).toHaveLength(rendered);
    const hosts = Array.from(article.querySelectorAll<HTMLElement>(".mini-host"));
    expect(
      hosts.map((host) => [
        host.dataset.mini, host.style.gridColumn, host.style.gridRow, host.dataset.span, host.querySelector(".mini-name")!.textContent,
      ]),
    ).toEqual(minis);
    for (const host of hosts) expect(host.className).toBe("print-cell mini-host");
  });

  it("leaves every blank cell empty when small calendars are off", () => {
    const article = sheet(dataset({ showMiniCalendars: false }), built("2026-08"));
    const cells = cellsOf(article);
    expect(cells).toHaveLength(42);
    const blanks = cells.filter((cell) => !cell.hasAttribute("data-date"));
    expect(blanks).toHaveLength(11);
    for (const blank of blanks) {
      expect(blank.className).toBe("print-cell");
      expect(blank.childElementCount).toBe(0);
    }
    // August 2026's 37th cell stays empty also with calendars on.
    const withMinis = cellsOf(sheet(dataset(), built("2026-08")));
    expect((withMinis[37] as HTMLElement).style.gridColumn).toBe("3");
    expect(withMinis[37].childElementCount).toBe(0);
  });

  it("draws a small calendar as a table of whole weeks", () => {
    const article = sheet(dataset(), built("2026-03"));
    const previous = article.querySelector('[data-mini="previous"] .mini')!;
    expect(Array.from(previous.querySelectorAll("thead th")).map((th) => th.textContent)).toEqual(["S", "M", "T", "W", "T", "F", "S"]);
    const rows = Array.from(previous.querySelectorAll("tbody tr")).map((tr) => Array.from(tr.children).map((td) => td.textContent));
    // February 2026 starts on a Sunday: exactly four full weeks.
    expect(rows).toEqual([
      ["1", "2", "3", "4", "5", "6", "7"],
      ["8", "9", "10", "11", "12", "13", "14"],
      ["15", "16", "17", "18", "19", "20", "21"],
      ["22", "23", "24", "25", "26", "27", "28"],
    ]);
    const next = article.querySelector('[data-mini="next"] .mini')!;
    const aprilRows = Array.from(next.querySelectorAll("tbody tr")).map((tr) => Array.from(tr.children).map((td) => td.textContent));
    expect(aprilRows[0]).toEqual(["", "", "", "1", "2", "3", "4"]);
    expect(aprilRows[4]).toEqual(["26", "27", "28", "29", "30", "", ""]);
  });

  it.each([
    ["a 6-row month with a day of 7 lines", "2026-08", 7, true],
    ["a 5-row month with a day of 10 lines", "2026-03", 10, false],
    ["a 6-row month whose fullest day has 6 lines", "2026-08", 6, false],
  ])("is dense or not: %s", (_name, month, lineCount, dense) => {
    const lines = Array.from({ length: lineCount }, (_, i) => shiftLine(`P${i} D`));
    const article = sheet(dataset(), built(month, { 10: lines }));
    expect(article.classList.contains("dense")).toBe(dense);
  });
});
