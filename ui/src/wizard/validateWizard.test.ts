import { describe, expect, it } from "vitest";
import { emptyDataset } from "../engine";
import type { WizardPerson } from "./answers";
import { validateWizard } from "./validateWizard";

const rows = (...people: [string, string][]): WizardPerson[] => people.map(([id, name]) => ({ id, name, employment: "full" }));

describe("validateWizard", () => {
  it.each<[string, string[], WizardPerson[], string | null]>([
    ["distinct codes and IDs", ["A", "B", "B2", "C"], rows(["1", ""], ["2", ""]), null],
    ["codes equal once trimmed", ["A", " A "], [], "Shift codes have to be unique."],
    ["codes differing in case", ["a", "A"], [], null],
    ["blank codes are not compared", ["A", "", "  "], [], null],
    ["codes are checked before IDs", ["B", "B"], rows(["1", ""], ["1", ""]), "Shift codes have to be unique."],
    ["IDs equal once trimmed", ["A"], rows(["1", "Ann"], [" 1", "Bo"]), "IDs have to be unique."],
    ["rows without IDs are not compared", ["A"], rows(["", "Ann"], ["", "Bo"]), null],
    ["equal names are not compared", ["A"], rows(["1", "Ann"], ["2", "Ann"]), null],
    ["a nameless ID row the builder drops still counts", ["A"], rows(["4", ""], ["4", "Ann"]), "IDs have to be unique."],
  ])("%s", (_, codes, people, expected) => {
    expect(validateWizard(emptyDataset(), codes, people)).toBe(expected);
  });
});
