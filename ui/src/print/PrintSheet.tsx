import type { BuiltMonth, Dataset } from "../engine/types";

// The one-page printed form of a month (filled in shortly).
export function PrintSheet(_props: { data: Dataset; built: BuiltMonth; today: string }) {
  return null;
}
