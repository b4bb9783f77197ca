// The hint on an assignment's phase, shown by the person editor and the rotation editor.
export const PHASE_HELP = "Phase: which day of the cycle this person starts on; use it to offset crews.";
