// What a number box shows while it is typed in: the typed text, as long as it stands for the
// number stored; else the stored number.
import { useState } from "react";

export interface NumberDraft {
  /** The box's text as typed. */
  text: string;
  /** The number stored when the text was typed: the one it wrote, or the one it left. */
  basis: number;
}

/**
 * The typed text while the stored number is still the one it was typed against and the text reads
 * as that number (an empty box stays empty, so that a new number, or a sign, can be typed into
 * it); otherwise the stored number. So a box never shows a number other than the stored one: a
 * rounded fraction, a number held within the field's range, a number too large to store, a change
 * that was not taken or a value changed elsewhere all show what is stored.
 */
export function shownNumber(draft: NumberDraft | null, stored: number): string {
  if (draft === null || draft.basis !== stored) return String(stored);
  return draft.text.trim() === "" || Number(draft.text) === stored ? draft.text : String(stored);
}

/** A number box's draft: what it shows, and the two moments that change the draft. */
export function useNumberDraft(stored: number) {
  const [draft, setDraft] = useState<NumberDraft | null>(null);
  return {
    shown: shownNumber(draft, stored),
    /** The box's text changed; `writes` is the number the change stores, or null when it stores nothing. */
    typed(text: string, writes: number | null) {
      setDraft({ text, basis: writes ?? stored });
    },
    /** The box was left: it shows the stored number again. */
    leave() {
      setDraft(null);
    },
  };
}
