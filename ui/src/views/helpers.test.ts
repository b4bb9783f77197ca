import { afterEach, describe, expect, it } from "vitest";
import { monthTitle, shiftMonth } from "./helpers";

describe("shiftMonth", () => {
  it.each([
    ["2026-01", -1, "2025-12"],
    ["2025-12", 1, "2026-01"],
    ["2026-03", 0, "2026-03"],
    ["2026-03", 12, "2027-03"],
    ["2026-03", -15, "2024-12"],
    ["2026-09", 25, "2028-10"],
  ])("%s by %i", (month, n, result) => {
    expect(shiftMonth(month, n)).toBe(result);
  });
});

describe("monthTitle", () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });
  it.each(["UTC", "America/Los_Angeles", "Pacific/Kiritimati", "Pacific/Pago_Pago"])("in %s", (tz) => {
    process.env.TZ = tz;
    expect(monthTitle("2026-03")).toBe("March 2026");
    expect(monthTitle("2025-12")).toBe("December 2025");
    expect(monthTitle("2026-01")).toBe("January 2026");
  });
});
