// The fixed choice lists that more than one screen offers.
import type { Employment, WeekdayRuleKind } from "../engine/types";
import type { Choice } from "./ChoiceField";

export const EMPLOYMENT_CHOICES: readonly Choice<Employment>[] = [
  { value: "full", label: "Full-time" },
  { value: "part", label: "Part-time" },
];

export const RULE_KIND_CHOICES: readonly Choice<WeekdayRuleKind>[] = [
  { value: "always_works", label: "Always works" },
  { value: "always_off", label: "Always off" },
];

export const SHOW_PEOPLE_BY_CHOICES: readonly Choice<"name" | "id">[] = [
  { value: "name", label: "Name" },
  { value: "id", label: "ID" },
];
