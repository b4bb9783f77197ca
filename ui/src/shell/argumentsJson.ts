// The JSON text of a host command's arguments, reusing the text of lists and objects that are
// marked as never changing in place once they have been written out.

const unchanging = new WeakSet<object>();
const written = new WeakMap<object, string>();

/** Marks a list or object that is never changed in place from now on, so its text can be reused. */
export function markUnchanging(value: object): void {
  unchanging.add(value);
}

const isPlain = (value: object) => {
  const prototype = Object.getPrototypeOf(value);
  return Array.isArray(value) || prototype === Object.prototype || prototype === null;
};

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
    written.set(value, text);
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
