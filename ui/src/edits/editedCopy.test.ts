import { describe, expect, it } from "vitest";
import { editedCopy, forReading } from "./editedCopy";

type Row = { id: number; name: string; tags: string[]; detail: { nth: number[] } | null };
type Data = { settings: { title: string; paper: string }; rows: Row[]; other: { id: number }[] };

const row = (id: number): Row => ({ id, name: `r${id}`, tags: ["a"], detail: { nth: [id] } });
const fixture = (): Data => ({ settings: { title: "T", paper: "letter" }, rows: [row(1), row(2), row(3)], other: [{ id: 9 }] });

/** The paths in `base` of the lists and objects that `result` holds too (anywhere), outermost only. */
function sharedPaths(base: unknown, result: unknown): string[] {
  const inResult = new Set<unknown>();
  const collect = (value: unknown) => {
    if (value === null || typeof value !== "object") return;
    inResult.add(value);
    for (const inner of Object.values(value)) collect(inner);
  };
  collect(result);
  const out: string[] = [];
  const walk = (value: unknown, path: string) => {
    if (value === null || typeof value !== "object") return;
    if (inResult.has(value)) return void out.push(path);
    for (const [key, inner] of Object.entries(value)) walk(inner, `${path}.${key}`);
  };
  walk(base, "data");
  return out;
}

describe("editedCopy", () => {
  const cases: { name: string; edit: (d: Data) => void; shared: string[] }[] = [
    { name: "a setting", edit: (d) => void (d.settings.title = "U"), shared: ["data.rows", "data.other"] },
    {
      name: "one field of one row found in the list",
      edit: (d) => void Object.assign(d.rows.find((r) => r.id === 2)!, { name: "two" }),
      shared: ["data.settings", "data.rows.0", "data.rows.1.tags", "data.rows.1.detail", "data.rows.2", "data.other"],
    },
    { name: "a nested list in place", edit: (d) => void d.rows[0].detail!.nth.push(5), shared: ["data.settings", "data.rows.0.tags", "data.rows.1", "data.rows.2", "data.other"] },
    { name: "a pushed row", edit: (d) => void d.rows.push(row(4)), shared: ["data.settings", "data.rows.0", "data.rows.1", "data.rows.2", "data.other"] },
    { name: "a row spliced out", edit: (d) => void d.rows.splice(0, 1), shared: ["data.settings", "data.rows.1", "data.rows.2", "data.other"] },
    { name: "a filtered list put in place", edit: (d) => void (d.rows = d.rows.filter((r) => r.id !== 2)), shared: ["data.settings", "data.rows.0", "data.rows.2", "data.other"] },
    { name: "a list filtered as read and put in place", edit: (d) => void (d.rows = forReading(d.rows).filter((r) => r.id !== 2)), shared: ["data.settings", "data.rows.0", "data.rows.2", "data.other"] },
    { name: "a list sorted in place", edit: (d) => void d.rows.sort((a, b) => b.id - a.id), shared: ["data.settings", "data.rows.0", "data.rows.1", "data.rows.2", "data.other"] },
    { name: "a list cut short", edit: (d) => void (d.rows.length = 1), shared: ["data.settings", "data.rows.0", "data.other"] },
    { name: "a field removed", edit: (d) => void delete (d.rows[1] as Partial<Row>).detail, shared: ["data.settings", "data.rows.0", "data.rows.1.tags", "data.rows.2", "data.other"] },
  ];

  it.each(cases)("gives the edited data and shares only what $name leaves alone", ({ edit, shared }) => {
    const base = fixture();
    const before = JSON.stringify(base);
    const expected = fixture();
    edit(expected);

    const result = editedCopy(base, edit);

    expect(result).toEqual(expected);
    expect(JSON.stringify(base)).toBe(before);
    expect(sharedPaths(base, result)).toEqual(shared);
  });

  it("gives plain data with no draft left in it, wherever a draft was moved to", () => {
    const base = fixture();
    const result = editedCopy(base, (d) => {
      const moved = d.rows[2];
      moved.name = "moved";
      d.other = [d.rows[0] as unknown as { id: number }, moved as unknown as { id: number }];
      d.rows = [{ ...d.rows[1], tags: d.rows[1].tags }];
    });
    expect(result.other[0]).toBe(base.rows[0]);
    expect(result.other[1]).toEqual({ ...row(3), name: "moved" });
    expect(result.rows[0]).toEqual(row(2));
    expect(result.rows[0].tags).toBe(base.rows[1].tags);
    // A structured clone refuses proxies, so it shows that none is left.
    expect(structuredClone(result)).toEqual(result);
    expect(base.rows[2].name).toBe("r3");
  });

  it("still leaves no draft where a later edit mixes drafts with the records an earlier edit put in a new list", () => {
    const first = editedCopy(fixture(), (d) => void (d.rows = forReading(d.rows).filter((r) => r.id !== 2)));
    const second = editedCopy(first, (d) => {
      const moved = d.other[0];
      moved.id = 10;
      d.rows = [...forReading(d.rows), moved as unknown as Row];
      d.settings = { ...d.settings, paper: d.rows[0].name };
    });
    const third = editedCopy(second, (d) => void (d.other = [...forReading(d.rows).map((r) => ({ id: r.id })), d.other[0]]));

    expect(structuredClone(third)).toEqual(third);
    expect(second.rows).toEqual([row(1), row(3), { id: 10 }]);
    expect(second.rows[0]).toBe(first.rows[0]);
    expect(second.settings.paper).toBe("r1");
    // The changed record is one object wherever the edit put it.
    expect(second.rows[2]).toBe(second.other[0]);
    expect(third.other).toEqual([{ id: 1 }, { id: 3 }, { id: 10 }, { id: 10 }]);
    expect(first.other[0]).toEqual({ id: 9 });
  });

  it("gives the same data back when the edit changes nothing, even by writing the same values", () => {
    const base = fixture();
    const result = editedCopy(base, (d) => {
      d.settings.title = "T";
      d.rows.find((r) => r.id === 1)!.name = "r1";
      void d.rows.map((r) => r.tags.length);
    });
    expect(result).toBe(base);
  });

  it("lets the edit read its own drafts like plain data", () => {
    const base = fixture();
    const seen: unknown[] = [];
    editedCopy(base, (d) => {
      d.rows[0].name = "x";
      seen.push(Array.isArray(d.rows), d.rows.length, Object.keys(d.rows[0]), JSON.stringify(d.rows[0]), { ...d.settings }, d.rows.indexOf(d.rows[1]), "id" in d.rows[0]);
    });
    expect(seen).toEqual([true, 3, ["id", "name", "tags", "detail"], JSON.stringify({ ...row(1), name: "x" }), base.settings, 1, true]);
  });

  it("reads a list or object the edit has not changed from its base, and a changed one through its draft", () => {
    const base = fixture();
    editedCopy(base, (d) => {
      expect(forReading(d.rows)).toBe(base.rows);
      expect(forReading(d.rows)[1]).toBe(base.rows[1]);
      d.rows[1].tags.push("b");
      // The change shows through what is read now; the base stays as it was.
      expect(forReading(d.rows)[1].tags).toEqual(["a", "b"]);
      expect(forReading(d.settings)).toBe(base.settings);
    });
    expect(base.rows[1].tags).toEqual(["a"]);
    const plain = { id: 1 };
    expect(forReading(plain)).toBe(plain);
  });

  it("leaves the data alone when the edit throws", () => {
    const base = fixture();
    const before = JSON.stringify(base);
    expect(() =>
      editedCopy(base, (d) => {
        d.rows[0].name = "half";
        throw new Error("refused");
      }),
    ).toThrow("refused");
    expect(JSON.stringify(base)).toBe(before);
  });
});
