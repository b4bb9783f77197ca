import { describe, expect, it } from "vitest";
import { parseRouteHash, routeHash } from "./route";

describe("parseRouteHash", () => {
  it.each([
    ["#/print/2024-03", { view: "print", month: "2024-03" }],
    ["#/print/2024-3", { view: "print" }],
    ["#/print/2026-13", { view: "print" }],
    ["#/print/2026-00", { view: "print" }],
    ["#/print", { view: "print" }],
    ["#/print/", { view: "print" }],
    ["#print/2024-12", { view: "print", month: "2024-12" }],
    ["#people", { view: "people" }],
    ["#/gaps", { view: "gaps" }],
    ["#/wizard", { view: "wizard" }],
    ["#/settings/extra", { view: "settings" }],
    ["#/nothing", { view: "month" }],
    ["#//gaps", { view: "month" }],
    ["#/People", { view: "month" }],
    ["", { view: "month" }],
    ["#", { view: "month" }],
  ])("%s", (hash, route) => {
    expect(parseRouteHash(hash)).toEqual(route);
  });
});

describe("routeHash", () => {
  it.each([
    ["print", "2026-03", "#/print/2026-03"],
    ["gaps", "2026-03", "#/gaps"],
    ["wizard", "2026-03", "#/wizard"],
  ])("%s %s", (view, month, hash) => {
    expect(routeHash(view, month)).toBe(hash);
    expect(parseRouteHash(hash).view).toBe(view);
  });
});
