// The wizard's five steps, in order.
export const WIZARD_STEPS: readonly string[] = ["Organization", "Shifts", "People", "Rotation", "Preview"];
