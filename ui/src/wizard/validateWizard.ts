// The two checks that Finish runs before anything is saved.
import type { Dataset } from "../engine/types";
import { nonBlankCodes, type WizardPerson } from "./answers";

export const DUPLICATE_CODES = "Shift codes have to be unique.";
export const DUPLICATE_IDS = "IDs have to be unique.";

function hasDuplicates(texts: readonly string[]): boolean {
  return new Set(texts).size !== texts.length;
}

/**
 * The first error text, or null. Codes compare trimmed and case-sensitively; IDs compare trimmed
 * over every row, including rows the builder drops; names are not compared.
 */
export function validateWizard(
  _trial: Dataset,
  codes: readonly string[],
  people: readonly WizardPerson[],
): string | null {
  if (hasDuplicates(nonBlankCodes(codes))) return DUPLICATE_CODES;
  if (hasDuplicates(nonBlankCodes(people.map((row) => row.id)))) return DUPLICATE_IDS;
  return null;
}
