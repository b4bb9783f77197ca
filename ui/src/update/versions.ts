// Reading the update document and comparing version texts.
import { APP_VERSION } from "../constants";

/** The newer version that the update document offers. */
export interface UpdateOffer {
  latest: string;
  released: string;
  downloadUrl: string;
  notes: string;
}

export type UpdateStatus =
  | { status: "error" }
  | { status: "current"; current: string }
  | { status: "available"; current: string; info: UpdateOffer };

/** A version piece read the lenient way: leading blanks and a sign, digits up to the first other character, else 0. */
function versionPiece(piece: string): number {
  const n = Number.parseInt(piece, 10);
  return Number.isNaN(n) ? 0 : n;
}

function versionNumbers(version: string): number[] {
  let text = version.trim();
  if (text.startsWith("v") || text.startsWith("V")) text = text.slice(1);
  return text.split(".").map(versionPiece);
}

/** Negative when a is older than b, 0 when equal, positive when a is newer. 1.2 equals 1.2.0. */
export function compareVersions(a: string, b: string): number {
  const left = versionNumbers(a);
  const right = versionNumbers(b);
  const positions = Math.max(left.length, right.length, 3);
  for (let i = 0; i < positions; i++) {
    const difference = (left[i] ?? 0) - (right[i] ?? 0);
    if (difference !== 0) return difference;
  }
  return 0;
}

const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

/** The outcome of a check from the update document; a required key that is missing, empty or not a text fails it. */
export function parseVersionInfo(document: unknown, current: string = APP_VERSION): UpdateStatus {
  if (typeof document !== "object" || document === null) return { status: "error" };
  const fields = document as Record<string, unknown>;
  const latest = textOf(fields.latest);
  const downloadUrl = textOf(fields.download_url);
  if (latest === "" || downloadUrl === "") return { status: "error" };
  if (compareVersions(latest, current) <= 0) return { status: "current", current };
  return {
    status: "available",
    current,
    info: { latest, released: textOf(fields.released), downloadUrl, notes: textOf(fields.notes) },
  };
}
