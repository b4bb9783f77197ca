// The rotation menu's entries, how a chosen entry becomes a rotation id, and how assignment edits are written.
import { rotationPresets } from "../engine";
import type { Assignment, Dataset, Rotation } from "../engine/types";
import { nextId } from "./records";
import { wholeNumberOf } from "./wholeNumbers";

export interface RotationOption {
  key: string;
  label: string;
  rotationId: number | null;
  presetId: string | null;
}

const matchesPreset = (rotation: Rotation, preset: { name: string; pattern: string }) =>
  rotation.name === preset.name || rotation.pattern === preset.pattern;

/**
 * The five presets first, each bound to the first rotation not yet bound that carries its name or its pattern,
 * then every rotation no preset bound, under its own name, in dataset order.
 */
export function rotationOptions(rotations: readonly Rotation[]): RotationOption[] {
  const bound = new Set<Rotation>();
  const options: RotationOption[] = rotationPresets.map((preset) => {
    const rotation = rotations.find((r) => !bound.has(r) && matchesPreset(r, preset));
    if (rotation) bound.add(rotation);
    return { key: preset.id, label: preset.name, rotationId: rotation ? rotation.id : null, presetId: preset.id };
  });
  for (const rotation of rotations) {
    if (bound.has(rotation)) continue;
    options.push({ key: `custom-${rotation.id}`, label: rotation.name, rotationId: rotation.id, presetId: null });
  }
  return options;
}

export interface ResolvedRotation {
  rotations: Rotation[];
  /** Null only for an option that names neither an existing rotation nor a preset. */
  rotationId: number | null;
}

/**
 * The rotation an option stands for: its bound rotation, else the first rotation carrying the preset's name or
 * pattern, else a new rotation made from the preset with the given anchor date and appended to a new list.
 */
export function resolveRotationOption(rotations: Rotation[], option: RotationOption, anchorDate: string): ResolvedRotation {
  if (option.rotationId !== null && rotations.some((r) => r.id === option.rotationId)) {
    return { rotations, rotationId: option.rotationId };
  }
  const preset = rotationPresets.find((p) => p.id === option.presetId);
  if (!preset) return { rotations, rotationId: null };
  const existing = rotations.find((r) => matchesPreset(r, preset));
  if (existing) return { rotations, rotationId: existing.id };
  const made: Rotation = {
    id: nextId(rotations),
    name: preset.name,
    cycleLengthDays: preset.cycleLengthDays,
    pattern: preset.pattern,
    anchorDate,
  };
  return { rotations: [...rotations, made], rotationId: made.id };
}

export interface AssignmentChanges {
  rotationId?: number | null;
  shiftId?: number | null;
  phase?: number | null;
  crewLabel?: string | null;
  effectiveFrom?: string | null;
  effectiveTo?: string | null;
}

/** Writes each given change onto the assignment with that id by its own rule; an unknown id changes nothing. */
export function patchAssignment(dataset: Dataset, assignmentId: number, changes: AssignmentChanges): void {
  const target: Assignment | undefined = dataset.assignments.find((a) => a.id === assignmentId);
  if (!target) return;
  if (changes.rotationId != null) target.rotationId = changes.rotationId;
  if (changes.shiftId != null) target.shiftId = changes.shiftId;
  if (typeof changes.phase === "number" && Number.isFinite(changes.phase)) target.phase = changes.phase;
  if ("crewLabel" in changes) target.crewLabel = changes.crewLabel ?? null;
  if (changes.effectiveFrom) target.effectiveFrom = changes.effectiveFrom;
  if ("effectiveTo" in changes) target.effectiveTo = changes.effectiveTo || null;
}

/**
 * The phase typed into a number box: an empty box is 0; anything that is not a whole number the host can store
 * (a fraction, an exponent-sized value) is refused with null, so the box shows the stored phase again.
 */
export function phaseFromBox(text: string): number | null {
  if (text.trim() === "") return 0;
  return wholeNumberOf(text);
}

/** The anchor date for a rotation the menu may make: the current rotation's, else the first rotation's, else From. */
export function anchorForNewRotation(rotations: readonly Rotation[], assignment: Assignment): string {
  const current = rotations.find((r) => r.id === assignment.rotationId) ?? rotations[0];
  return current ? current.anchorDate : assignment.effectiveFrom;
}
