import { useCallback } from "react";
import type { Dataset } from "../../engine/types";
import { useSchedule } from "../../state";

/**
 * One queued update per change. A refused save is not reported on this screen: the change stays
 * shown and the frame's save notice speaks for it, so the rejection is only caught here.
 */
export function useWrite(): (mutator: (draft: Dataset) => void) => void {
  const { update } = useSchedule();
  return useCallback((mutator) => void update(mutator).catch(() => undefined), [update]);
}
