// What a number box's text stores. Every integer field of the dataset is a whole number that the
// host reads as a signed 64-bit integer written without fraction or exponent; the page keeps to
// the whole numbers it holds exactly, which lie well inside that range and are always written
// out in plain digits.

/** The largest whole number (and, negated, the smallest) that a number box stores. */
export const LARGEST_WHOLE = Number.MAX_SAFE_INTEGER;

/**
 * The number that a box's text reads as, made whole by `whole` (by default a fraction is not made
 * whole and so is refused), when that is a whole number from -LARGEST_WHOLE to LARGEST_WHOLE;
 * else null: a text that is no number, a number beyond that range, a fraction left as it is. An
 * empty text reads as 0 here; each box says for itself what an empty box stores.
 */
export function wholeNumberOf(text: string, whole: (n: number) => number = (n) => n): number | null {
  const n = whole(Number(text));
  // + 0 turns a negative zero (a rounded -0.4) into 0.
  return Number.isSafeInteger(n) ? n + 0 : null;
}
