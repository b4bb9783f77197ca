// Pure rules of the rotation list and editor: counts, blurbs, new rotations, length and pattern edits, deletion.
import { rotationPresets, type RotationPreset } from "../engine";
import type { Assignment, Dataset, Rotation } from "../engine/types";
import { nextId } from "./records";

export const MIN_CYCLE_DAYS = 1;
export const MAX_CYCLE_DAYS = 56;

/** The number of distinct people with an assignment on the rotation. */
export function peopleOnRotation(assignments: readonly Assignment[], rotationId: number): number {
  return new Set(assignments.filter((a) => a.rotationId === rotationId).map((a) => a.personId)).size;
}

/** "No one", "1 person", "n people". */
export function peopleCountText(n: number): string {
  if (n === 0) return "No one";
  if (n === 1) return "1 person";
  return `${n} people`;
}

/** The hint shown in place of the delete button while people are on the rotation. */
export function rotationInUseText(n: number): string {
  return `${peopleCountText(n)} ${n === 1 ? "uses" : "use"} this rotation. Remove those assignments before deleting it.`;
}

/** The blurb of the first preset with exactly this pattern, else "Custom pattern, n days.". */
export function rotationBlurb(rotation: Rotation): string {
  const preset = rotationPresets.find((p) => p.pattern === rotation.pattern);
  if (preset) return preset.blurb;
  const days = rotation.pattern.length > 0 ? rotation.pattern.length : rotation.cycleLengthDays;
  return `Custom pattern, ${days} days.`;
}

/** The name itself when free, else the name with the smallest free " (n)" from 2 up. */
export function uniqueRotationName(rotations: readonly Rotation[], name: string): string {
  const taken = new Set(rotations.map((r) => r.name));
  if (!taken.has(name)) return name;
  let n = 2;
  while (taken.has(`${name} (${n})`)) n += 1;
  return `${name} (${n})`;
}

/** A new rotation from a preset, or a blank week of off days when there is none. */
export function newRotation(rotations: readonly Rotation[], preset: RotationPreset | null, anchorDate: string): Rotation {
  return {
    id: nextId(rotations),
    name: uniqueRotationName(rotations, preset?.name ?? "New rotation"),
    cycleLengthDays: preset?.cycleLengthDays ?? 7,
    pattern: preset?.pattern ?? "0000000",
    anchorDate,
  };
}

/** A new rotation starts where the first rotation starts, else on January 1 of this year. */
export function newRotationAnchor(rotations: readonly Rotation[], today: string): string {
  return rotations[0]?.anchorDate ?? `${today.slice(0, 4)}-01-01`;
}

/**
 * The cycle length for a typed Length: empty, 0 or not a number give 1; a fraction keeps its whole
 * part (the dataset holds whole days); the result is held within 1 to 56.
 */
export function cycleLengthFromInput(typed: string): number {
  const n = Math.trunc(Number(typed));
  if (typed.trim() === "" || !Number.isFinite(n) || n === 0) return MIN_CYCLE_DAYS;
  return Math.min(MAX_CYCLE_DAYS, Math.max(MIN_CYCLE_DAYS, n));
}

/** The pattern padded at its end with off days up to n characters, then cut to its first n. */
export function resizePattern(pattern: string, n: number): string {
  return pattern.padEnd(n, "0").slice(0, n);
}

/** The pattern with day i (from 0) flipped between work "1" and off "0". */
export function togglePatternDay(pattern: string, index: number): string {
  const flipped = pattern[index] === "1" ? "0" : "1";
  return pattern.slice(0, index) + flipped + pattern.slice(index + 1);
}

/**
 * Removes the rotation from the dataset in place, only while no assignment names it.
 * Returns whether it was removed.
 */
export function deleteRotation(data: Dataset, rotationId: number): boolean {
  if (peopleOnRotation(data.assignments, rotationId) > 0) return false;
  const before = data.rotations.length;
  data.rotations = data.rotations.filter((r) => r.id !== rotationId);
  return data.rotations.length < before;
}
