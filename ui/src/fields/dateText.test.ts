import { describe, expect, it } from "vitest";
import { dateFormOf, dateHint, dateText, readDateText, US_FORM, type DateForm } from "./dateText";

const GERMAN: DateForm = { order: ["day", "month", "year"], separator: "." };

describe("dateFormOf", () => {
  it.each([
    ["en-US", ["month", "day", "year"], "/"],
    ["en-GB", ["day", "month", "year"], "/"],
    ["de-DE", ["day", "month", "year"], "."],
    ["sv-SE", ["year", "month", "day"], "-"],
  ])("%s writes its dates as %j with %j", (locale, order, separator) => {
    expect(dateFormOf(locale)).toEqual({ order, separator });
  });

  it("gives the US form for a locale it cannot read", () => {
    expect(dateFormOf("not a locale")).toEqual(US_FORM);
  });
});

describe("dateText and dateHint", () => {
  it.each([
    [US_FORM, "2026-12-28", "12/28/2026", "MM/DD/YYYY"],
    [GERMAN, "2026-03-02", "02.03.2026", "DD.MM.YYYY"],
    [US_FORM, "", "", "MM/DD/YYYY"],
    // A stored text that is no date is shown as it is, not hidden.
    [US_FORM, "2026-3-2", "2026-3-2", "MM/DD/YYYY"],
  ])("%j shows %j as %j and asks for %j", (form, stored, shown, hint) => {
    expect(dateText(stored, form)).toBe(shown);
    expect(dateHint(form)).toBe(hint);
  });
});

describe("readDateText", () => {
  it.each([
    // digits only, in the form's order
    ["12282026", US_FORM, "2026-12-28"],
    ["28122026", GERMAN, "2026-12-28"],
    ["02292028", US_FORM, "2028-02-29"],
    // with separators, one or two digits for month and day, blanks around
    ["12/28/2026", US_FORM, "2026-12-28"],
    ["1/5/2026", US_FORM, "2026-01-05"],
    [" 12-28-2026 ", US_FORM, "2026-12-28"],
    ["28.12.2026", GERMAN, "2026-12-28"],
    ["5. 1. 2026", GERMAN, "2026-01-05"],
    // a four-digit year first is the stored order, whatever the form
    ["2026-12-28", US_FORM, "2026-12-28"],
    ["2026/1/5", GERMAN, "2026-01-05"],
  ])("reads %j in %j as %s", (text, form, date) => {
    expect(readDateText(text, form)).toEqual({ kind: "date", date });
  });

  it.each(["", "   ", "\t"])("reads %j as an empty box", (text) => {
    expect(readDateText(text, US_FORM)).toEqual({ kind: "empty" });
  });

  it.each([
    ["02292026", "no 29 February in 2026"],
    ["02/30/2028", "no 30 February"],
    ["04/31/2026", "April has 30 days"],
    ["13/01/2026", "no month 13"],
    ["00/10/2026", "no month 0"],
    ["12/00/2026", "no day 0"],
    ["12/28/0000", "no year 0"],
    ["12/28/26", "a two-digit year"],
    ["12/28/20266", "a five-digit year"],
    ["123/1/2026", "a three-digit month"],
    ["1228202", "seven digits"],
    ["122820261", "nine digits"],
    ["12/28", "no year"],
    ["12/28/2026/1", "a fourth part"],
    ["12282026", "digits in the US order read in the German one", GERMAN],
    ["tomorrow", "words"],
  ])("refuses %j (%s)", (text, _why, form: DateForm = US_FORM) => {
    expect(readDateText(text, form)).toEqual({ kind: "invalid" });
  });

  it("reads back every date it shows, in each form", () => {
    for (const form of [US_FORM, GERMAN, dateFormOf("sv-SE"), dateFormOf("en-GB")]) {
      for (const date of ["2026-01-05", "2026-12-28", "2028-02-29", "0999-07-04"]) {
        expect(readDateText(dateText(date, form), form)).toEqual({ kind: "date", date });
      }
    }
  });
});
