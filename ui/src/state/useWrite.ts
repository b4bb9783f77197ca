// The screens' one way to write a change: a queued update whose failure the frame's save notice reports.
import { useCallback } from "react";
import type { Dataset } from "../engine/types";
import { useSchedule, type UpdateOptions } from "./context";

/**
 * One queued update per change. A refused save is not reported by the screen that made it: the change
 * stays shown and the frame's save notice speaks for it, so the rejection is only caught here.
 */
export function useWrite(): (mutator: (draft: Dataset) => void, options?: UpdateOptions) => void {
  const { update } = useSchedule();
  return useCallback((mutator, options) => void update(mutator, options).catch(() => undefined), [update]);
}
