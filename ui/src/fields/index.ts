// The shared labelled fields of the screens and wizard.
export { Field, type FieldSize } from "./Field";
export { InputField } from "./InputField";
export { useKeepFocus } from "./useKeepFocus";
export { DateField, NO_END, NO_START } from "./DateField";
export { shownNumber, useNumberDraft, type NumberDraft } from "./numberDraft";
export { CheckField } from "./CheckField";
export { ChoiceField, type Choice } from "./ChoiceField";
export { EMPLOYMENT_CHOICES, RULE_KIND_CHOICES, SHOW_PEOPLE_BY_CHOICES } from "./choiceLists";
