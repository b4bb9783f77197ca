import { describe, expect, it } from "vitest";
import {
  addMonths,
  datesOfMonth,
  dayNumber,
  daysBetween,
  daysInMonth,
  formatDate,
  inEffectiveRange,
  isLeapYear,
  monthDays,
  monthNames,
  parseDate,
  positiveModulo,
  shortWeekdayNames,
  weekdayNames,
  weekdayOf,
} from "./index";

describe("name tables", () => {
  it("hold the fixed English texts at their indexes", () => {
    expect(monthDays).toEqual([0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]);
    expect(monthNames[0]).toBe("January");
    expect(monthNames[11]).toBe("December");
    expect(monthNames).toHaveLength(12);
    expect(weekdayNames).toEqual(["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]);
    expect(shortWeekdayNames).toEqual(["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]);
  });
});

describe("isLeapYear and daysInMonth", () => {
  it.each([
    [2024, true],
    [2000, true],
    [2023, false],
    [1900, false],
    [2100, false],
    [1600, true],
  ])("isLeapYear(%i) is %s", (year, leap) => {
    expect(isLeapYear(year)).toBe(leap);
  });

  it.each([
    [2024, 2, 29],
    [2100, 2, 28],
    [2023, 2, 28],
    [2024, 1, 31],
    [2024, 4, 30],
    [2024, 12, 31],
    [2024, 0, 0],
    [2024, 13, 0],
  ])("daysInMonth(%i, %i) is %i", (year, month, days) => {
    expect(daysInMonth(year, month)).toBe(days);
  });
});

describe("parseDate and formatDate", () => {
  it("splits at every dash and reads numbers; a month text has no day", () => {
    expect(parseDate("2024-05-07")).toEqual({ y: 2024, m: 5, d: 7 });
    expect(parseDate("2024-05")).toEqual({ y: 2024, m: 5 });
    expect("d" in parseDate("2024-05")).toBe(false);
  });

  it.each([
    [2024, 5, 7, "2024-05-07"],
    [2024, 12, 31, "2024-12-31"],
    [999, 1, 1, "999-01-01"],
  ])("formatDate(%i, %i, %i) is %s", (y, m, d, text) => {
    expect(formatDate(y, m, d)).toBe(text);
  });
});

describe("day numbers and weekdays", () => {
  it.each([
    ["1970-01-01", 0, 4],
    ["2000-03-01", 11017, 3],
    ["1969-12-31", -1, 3],
    ["2024-01-01", 19723, 1],
    ["1900-03-01", -25508, 4],
    ["1600-02-29", -135081, 2],
  ])("%s is day %i, weekday %i", (date, day, weekday) => {
    expect(dayNumber(date)).toBe(day);
    expect(weekdayOf(date)).toBe(weekday);
  });

  it("agrees with the proleptic Gregorian calendar across four centuries", () => {
    const start = Date.UTC(1850, 0, 1) / 86400000;
    for (let day = start; day < start + 400 * 366; day += 37) {
      const date = new Date(day * 86400000).toISOString().slice(0, 10);
      expect(dayNumber(date)).toBe(day);
      expect(weekdayOf(date)).toBe(new Date(day * 86400000).getUTCDay());
    }
  });

  it("counts a day past the end of its month on into the next month", () => {
    expect(dayNumber("2024-02-31")).toBe(dayNumber("2024-03-02"));
    expect(dayNumber("2023-02-29")).toBe(dayNumber("2023-03-01"));
  });

  it("daysBetween is positive when the second date is later", () => {
    expect(daysBetween("1969-12-31", "1970-01-01")).toBe(1);
    expect(daysBetween("2024-03-01", "2024-02-01")).toBe(-29);
  });

  it.each([
    [-1, 7, 6],
    [-7, 7, 0],
    [-8, 7, 6],
    [15, 7, 1],
    [0, 14, 0],
  ])("positiveModulo(%i, %i) is %i", (a, n, r) => {
    expect(Object.is(positiveModulo(a, n), r)).toBe(true);
  });
});

describe("months", () => {
  it.each([
    ["2024-02", 29, "2024-02-29"],
    ["2023-02", 28, "2023-02-28"],
    ["2024-12", 31, "2024-12-31"],
    ["2024-13", 0, undefined],
  ])("datesOfMonth(%s) has %i dates ending %s", (month, count, lastDate) => {
    const dates = datesOfMonth(month);
    expect(dates).toHaveLength(count);
    if (count > 0) expect(dates[0]).toBe(`${month}-01`);
    expect(dates[dates.length - 1]).toBe(lastDate);
  });

  it.each([
    [2024, 12, 1, 2025, 1],
    [2024, 1, -1, 2023, 12],
    [2024, 5, 0, 2024, 5],
    [2024, 5, -17, 2022, 12],
    [2024, 5, 24, 2026, 5],
  ])("addMonths(%i, %i, %i) is %i-%i", (year, month, n, y, m) => {
    expect(addMonths(year, month, n)).toEqual({ year: y, month: m });
  });
});

describe("inEffectiveRange", () => {
  it.each([
    ["2024-01-05", "2024-01-10", "2024-01-05", true],
    ["2024-01-05", "2024-01-10", "2024-01-10", true],
    ["2024-01-05", "2024-01-10", "2024-01-04", false],
    ["2024-01-05", "2024-01-10", "2024-01-11", false],
    ["2024-01-05", null, "2099-12-31", true],
    ["2024-01-05", "", "2099-12-31", true],
    ["", "2024-01-10", "1900-01-01", true],
    [null, null, "2024-01-01", true],
  ])("from %s to %s holds for %s: %s", (from, to, date, holds) => {
    expect(inEffectiveRange(from, to, date)).toBe(holds);
  });
});
