// The arguments' JSON text against JSON.stringify, the reuse of a marked list's text, and the
// client's use of it where the bridge takes JSON text.
import { afterEach, describe, expect, it } from "vitest";
import { argumentsJson, markUnchanging } from "./argumentsJson";
import { invoke } from "./core";

describe("argumentsJson", () => {
  const bare = Object.create(null) as Record<string, unknown>;
  bare.x = 1;
  it.each<[string, unknown]>([
    ["an empty object", {}],
    ["members that JSON leaves out", { a: 1, b: undefined, c: () => 1, d: Symbol("s") }],
    ["list items that JSON writes as null", [1, undefined, () => 1, NaN, Infinity, -0]],
    ["nested lists and objects", { data: { people: [{ id: 1, name: "Ann", tags: [] }], settings: { paper: "letter" } }, clearMonths: false }],
    ["texts that need escapes", { note: 'a "quoted" \\ back\nslash \u2028 plän 😀 \ud800' }],
    ["a date, a map and a boxed text", { when: new Date(Date.UTC(2026, 2, 5)), map: new Map([[1, 2]]), boxed: new String("x") }],
    ["an object's own toJSON", { saved: { toJSON: () => ({ month: "2026-03" }) } }],
    ["an object without a prototype", { bare }],
    ["plain values", null],
    ["a text", "text"],
    ["nothing", undefined],
  ])("writes %s as JSON.stringify does", (_name, value) => {
    expect(argumentsJson(value)).toBe(JSON.stringify(value));
  });

  it("fails where JSON.stringify fails", () => {
    expect(() => argumentsJson({ big: 1n })).toThrow(TypeError);
  });

  it("writes a marked list once and gives that text again; an unmarked one is written each time", () => {
    const people = [{ id: 1, name: "Ann" }];
    const shifts = [{ id: 1, code: "A" }];
    markUnchanging(people);
    const first = argumentsJson({ data: { people, shifts } });
    // Changing them in place breaks the marked list's promise: its old text shows it was not written again.
    people[0].name = "Bea";
    shifts[0].code = "B";
    expect(argumentsJson({ data: { people, shifts } })).toBe(first!.replace('"code":"A"', '"code":"B"'));
    expect(JSON.parse(argumentsJson({ again: people })!)).toEqual({ again: [{ id: 1, name: "Ann" }] });
  });
});

describe("invoke over a bridge that takes JSON text", () => {
  const sent: [string, string][] = [];
  const useBridge = () => {
    sent.length = 0;
    (globalThis as { window?: unknown }).window = {
      __DOVANTA_IPC__: {
        invoke: () => Promise.reject("the object form was used"),
        invokeJson: (command: string, json: string) => (sent.push([command, json]), Promise.resolve("done")),
      },
    };
  };
  afterEach(() => {
    delete (globalThis as { window?: unknown }).window;
  });

  it("sends the arguments' text, {} when there are none", async () => {
    useBridge();
    await expect(invoke("save_month_cmd", { saved: { month: "2026-03" } })).resolves.toBe("done");
    await invoke("init_app");
    expect(sent).toEqual([
      ["save_month_cmd", '{"saved":{"month":"2026-03"}}'],
      ["init_app", "{}"],
    ]);
  });

  it("rejects arguments that cannot be written as JSON with the reason, and sends nothing", async () => {
    useBridge();
    await expect(invoke("save_month_cmd", { big: 1n })).rejects.toMatch(/BigInt/);
    expect(sent).toEqual([]);
  });
});
