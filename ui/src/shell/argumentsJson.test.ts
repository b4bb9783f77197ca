// The arguments' JSON text against JSON.stringify, the reuse of a marked list's text, and the
// client's use of it where the bridge takes that text in parts.
import { afterEach, describe, expect, it } from "vitest";
import { argumentsJson, argumentsParts, markSentOnce, markUnchanging } from "./argumentsJson";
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
  ])("writes %s as JSON.stringify does, whole and in parts", (_name, value) => {
    expect(argumentsJson(value)).toBe(JSON.stringify(value));
    expect(argumentsParts(value)?.join("")).toBe(JSON.stringify(value));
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

describe("texts that no later call gives again are not kept", () => {
  // Seen by changing a value in place after it was written, which breaks the mark's promise: a kept
  // text would come back unchanged when the value is written again.
  const others = () => Array.from({ length: 99 }, (_, i) => ({ note: `n${i}` }));
  const markedList = (list: object[]) => ([list, ...list].forEach(markUnchanging), list);
  it.each<[string, (value: { note: string }) => () => string]>([
    ["a value sent once", (value) => (markSentOnce(value), () => argumentsParts({ saved: value })!.join(""))],
    [
      "an item of a long marked list (its run's text is kept instead)",
      (value) => {
        const rest = others();
        argumentsParts({ overrides: markedList([value, ...rest]) });
        // A new item ahead of it: the run that holds it is written anew.
        return () => argumentsParts({ overrides: markedList([{ note: "new" }, value, ...rest]) })!.join("");
      },
    ],
  ])("%s", (_what, writeFirst) => {
    const value = { note: "first" };
    const writeAgain = writeFirst(value);
    writeAgain();
    value.note = "changed in place";
    expect(writeAgain()).toContain('{"note":"changed in place"}');
  });
});

describe("argumentsParts", () => {
  const record = (i: number) => ({ date: `2026-03-${String((i % 28) + 1).padStart(2, "0")}`, personId: i, note: i % 3 ? null : "swap" });
  const marked = <T extends object>(value: T): T => (markUnchanging(value), value);
  const markedList = (from: number, to: number) => marked(Array.from({ length: to - from }, (_, i) => marked(record(from + i))));

  it("gives each marked value as a part of its own, the same string while the value stays", () => {
    const settings = marked({ paper: "letter", subtitle: "North" });
    const people = marked([marked({ id: 1, name: "Ann" })]);
    const first = argumentsParts({ data: { settings, people, shifts: [] }, clearMonths: false })!;
    expect(first.join("")).toBe(JSON.stringify({ data: { settings, people, shifts: [] }, clearMonths: false }));
    const again = argumentsParts({ data: { settings, people, shifts: [] }, clearMonths: true })!;
    expect(again).toContain(JSON.stringify(people));
    expect(again.find((part) => part === JSON.stringify(settings))).toBeDefined();
  });

  it("gives a long marked list in runs, of which an added, changed or removed item changes only its own", () => {
    const list = markedList(0, 2000);
    const runs = (items: unknown[]) => argumentsParts({ overrides: items })!.filter((part) => part.length > 8);
    const before = runs(list);
    expect(argumentsParts({ overrides: list })!.join("")).toBe(JSON.stringify({ overrides: list }));
    expect(before.length).toBeGreaterThan(20);
    expect(before.every((run) => run.length < 128 * 80)).toBe(true);
    const edits: [string, unknown[]][] = [
      ["an item added in the middle", marked([...list.slice(0, 1000), marked(record(5000)), ...list.slice(1000)])],
      ["an item changed", marked(list.map((item, i) => (i === 700 ? marked({ ...item, note: "changed" }) : item)))],
      ["an item removed", marked(list.filter((_, i) => i !== 1500))],
      ["an item added at the end", marked([...list, marked(record(6000))])],
    ];
    for (const [what, edited] of edits) {
      const after = runs(edited);
      expect(argumentsParts({ overrides: edited })!.join(""), what).toBe(JSON.stringify({ overrides: edited }));
      const kept = after.filter((run) => before.includes(run));
      expect(after.length - kept.length, what).toBeLessThanOrEqual(2);
    }
  });
});

describe("invoke over a bridge that takes the JSON text in parts", () => {
  const sent: [string, string][] = [];
  const useBridge = () => {
    sent.length = 0;
    (globalThis as { window?: unknown }).window = {
      __DOVANTA_IPC__: {
        invoke: () => Promise.reject("the object form was used"),
        invokeParts: (command: string, parts: string[]) => (sent.push([command, parts.join("")]), Promise.resolve("done")),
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

  it("gives a marked list as a part of its own", async () => {
    const calls: [string, string[]][] = [];
    (globalThis as { window?: unknown }).window = {
      __DOVANTA_IPC__: {
        invoke: () => Promise.reject("the object form was used"),
        invokeParts: (command: string, parts: string[]) => (calls.push([command, parts]), Promise.resolve("done")),
      },
    };
    const people = [{ id: 1, name: "Ann" }];
    markUnchanging(people);
    await expect(invoke("save_dataset_cmd", { data: { people }, clearMonths: false })).resolves.toBe("done");
    await invoke("init_app");
    expect(calls.map(([command, parts]) => [command, parts.join("")])).toEqual([
      ["save_dataset_cmd", '{"data":{"people":[{"id":1,"name":"Ann"}]},"clearMonths":false}'],
      ["init_app", "{}"],
    ]);
    expect(calls[0][1]).toContain('[{"id":1,"name":"Ann"}]');
  });
});
