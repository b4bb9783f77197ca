// The JSON text of a host command's arguments, reusing the text of lists and objects that are
// marked as never changing in place once they have been written out. The text can also be had
// in parts, where each marked value (and each run of a long marked list's items) is a part of its
// own that stays the same string while the value does, so the bridge can send the host only the
// parts it has not sent before. Only texts that a later call gives again are kept: those of
// marked values and of runs, not those of a run's items, nor of a value sent once.

const unchanging = new WeakSet<object>();
/** Marked values whose text is made where it is written and not kept: each is sent once. */
const sentOnce = new WeakSet<object>();
const written = new WeakMap<object, string>();

/** Marks a list or object that is never changed in place from now on, so its text can be reused. */
export function markUnchanging(value: object): void {
  unchanging.add(value);
}

/** Marks a value that is never changed in place and is sent once: written as one part, its text not kept. */
export function markSentOnce(value: object): void {
  unchanging.add(value);
  sentOnce.add(value);
}

/** True for a value marked by markUnchanging. */
export function isMarked(value: object): boolean {
  return unchanging.has(value);
}

const isPlain = (value: object) => {
  const prototype = Object.getPrototypeOf(value);
  return Array.isArray(value) || prototype === Object.prototype || prototype === null;
};

/** True for a list or plain object, whose text is built here rather than by JSON.stringify (it is never left out). */
const isBuilt = (value: unknown): value is object =>
  value !== null && typeof value === "object" && isPlain(value) && typeof (value as { toJSON?: unknown }).toJSON !== "function";

/**
 * The text JSON.stringify gives for `value` (undefined where it gives none); a marked list or
 * object is written once and its text given again each later time.
 */
export function argumentsJson(value: unknown): string | undefined {
  if (value === null || typeof value !== "object") return JSON.stringify(value);
  const known = written.get(value);
  if (known !== undefined) return known;
  if (unchanging.has(value)) {
    const text = JSON.stringify(value);
    if (!sentOnce.has(value)) written.set(value, text);
    return text;
  }
  if (!isPlain(value) || typeof (value as { toJSON?: unknown }).toJSON === "function") return JSON.stringify(value);
  if (Array.isArray(value)) return `[${value.map((item) => argumentsJson(item) ?? "null").join(",")}]`;
  const members: string[] = [];
  for (const [key, member] of Object.entries(value)) {
    const text = argumentsJson(member);
    if (text !== undefined) members.push(`${JSON.stringify(key)}:${text}`);
  }
  return `{${members.join(",")}}`;
}

/** A marked list at least this long is given as runs of items rather than as one part. */
const RUN_LIST_MIN = 64;
/** Items in one run at most. */
const RUN_ITEMS_MAX = 128;

interface Run {
  items: unknown[];
  /** Whether the text begins with the comma that parts it from the run before it. */
  afterAnother: boolean;
  text: string;
}
/** The last run written that starts with an item, to give again while its items are the same. */
const runs = new WeakMap<object, Run>();
/** The runs of each long marked list, worked out once: an unchanged list is not walked again. */
const listRuns = new WeakMap<readonly unknown[], string[]>();
const endsRun = new WeakMap<object, boolean>();

/** The texts of a list's items first seen while its runs are worked out, for their runs; kept no longer. */
type FreshTexts = Map<unknown, string>;

const itemText = (item: unknown, fresh: FreshTexts) => fresh.get(item) ?? JSON.stringify(item) ?? "null";

/**
 * Whether a run ends after `item`: decided by its text alone (about one item in 32), so an item
 * added or taken out of a list changes only the run around it and the others stay as they were.
 */
function runEndsAfter(item: unknown, fresh: FreshTexts): boolean {
  if (item === null || typeof item !== "object") return false;
  let ends = endsRun.get(item);
  if (ends === undefined) {
    // An item's text is not kept: its run's text is, and that is what a later call gives again.
    const text = JSON.stringify(item) ?? "null";
    fresh.set(item, text);
    let hash = 0x811c9dc5;
    for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
    ends = hash >>> 27 === 0;
    endsRun.set(item, ends);
  }
  return ends;
}

/**
 * A long marked list's items as runs (see runEndsAfter); joined, they are its items' text: each run
 * but the first begins with the comma before its first item, so that no part lies between them.
 */
function runsOf(list: readonly unknown[]): string[] {
  let out = listRuns.get(list);
  if (out) return out;
  out = [];
  const fresh: FreshTexts = new Map();
  let from = 0;
  for (let i = 0; i < list.length; i++) {
    if (i + 1 - from < RUN_ITEMS_MAX && i + 1 < list.length && !runEndsAfter(list[i], fresh)) continue;
    out.push(runText(list, from, i + 1, fresh));
    from = i + 1;
  }
  listRuns.set(list, out);
  return out;
}

function runText(list: readonly unknown[], from: number, to: number, fresh: FreshTexts): string {
  const first = list[from];
  const afterAnother = from > 0;
  const cached = first !== null && typeof first === "object" ? runs.get(first) : undefined;
  if (
    cached &&
    cached.afterAnother === afterAnother &&
    cached.items.length === to - from &&
    cached.items.every((item, i) => item === list[from + i])
  ) {
    return cached.text;
  }
  const items = list.slice(from, to);
  const text = (afterAnother ? "," : "") + items.map((item) => itemText(item, fresh)).join(",");
  if (first !== null && typeof first === "object") runs.set(first, { items, afterAnother, text });
  return text;
}

/**
 * The same text as argumentsJson, in parts whose concatenation is that text (undefined where
 * JSON.stringify gives none). Each marked value is a part of its own, the same string each time;
 * a long marked list is "[", runs of its items (see runsOf) and "]".
 */
export function argumentsParts(value: unknown): string[] | undefined {
  const parts: string[] = [];
  let open = "";
  const piece = (text: string) => {
    if (open !== "") parts.push(open);
    open = "";
    parts.push(text);
  };
  const write = (value: object) => {
    if (unchanging.has(value)) {
      if (Array.isArray(value) && value.length >= RUN_LIST_MIN) {
        open += "[";
        const listed = runsOf(value);
        for (let i = 0; i < listed.length; i++) piece(listed[i]);
        open += "]";
      } else {
        piece(argumentsJson(value)!);
      }
      return;
    }
    if (Array.isArray(value)) {
      open += "[";
      value.forEach((item, i) => {
        if (i > 0) open += ",";
        if (isBuilt(item)) write(item);
        else open += JSON.stringify(item) ?? "null";
      });
      open += "]";
      return;
    }
    open += "{";
    let first = true;
    for (const [key, member] of Object.entries(value)) {
      const text = isBuilt(member) ? "" : JSON.stringify(member);
      if (text === undefined) continue;
      open += `${first ? "" : ","}${JSON.stringify(key)}:`;
      first = false;
      if (isBuilt(member)) write(member);
      else open += text;
    }
    open += "}";
  };
  if (!isBuilt(value)) {
    const text = JSON.stringify(value);
    return text === undefined ? undefined : [text];
  }
  write(value);
  if (open !== "") parts.push(open);
  return parts;
}
