// What the window asks of the page before it closes, reloads it or ends on a termination signal:
// the frame takes no more edits, every queued save settles, and the newest data is saved once more
// when it is not in the file yet. The outcome says whether it is, and if not, why and what is missing.
import { useEffect, useRef, useState, type MutableRefObject } from "react";
import type { SaveQueue } from "./saveQueue";
import type { UnsavedReport, UnsavedTracker } from "./unsavedTracker";

/** Why the page is asked to settle: the window closes, the page is reloaded, or the program ends on a signal. */
export type LeaveReason = "close" | "reload" | "signal";

export type LeaveOutcome = { saved: true } | ({ saved: false } & UnsavedReport);

/**
 * The page functions the shell calls. `__dovantaSettle(reason)` resolves with the outcome once the
 * saves have settled; called without a reason it only waits for the saves asked for so far.
 * `__dovantaResume()` gives the frame back after a close that the planner called off.
 */
type LeaveHost = {
  __dovantaSettle?: (reason?: LeaveReason) => Promise<LeaveOutcome | undefined>;
  __dovantaResume?: () => void;
};

/** How long the window may wait for queued saves before the page says that it is still saving. */
const SETTLE_NOTICE_MS = 300;
/** On a termination signal no one can be asked: the newest data is tried again for this long. */
export const SIGNAL_TRY_MS = 15000;
const SIGNAL_TRY_PAUSE_MS = 1000;

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export interface PageLeave {
  /** True from the window's request until it is called off: the frame takes no edits. */
  leaving: boolean;
  /** True while the window has waited more than a moment for the saves. */
  settling: boolean;
  /** True after a reload was held back because the newest data could not be saved, until it is. */
  reloadHeld: boolean;
}

/**
 * Installs the functions the shell calls. `leavingNow` mirrors `leaving` for code that runs between
 * renders (an edit is refused while it is true). `saved` is false while the newest data's last save failed.
 */
export function usePageLeave(queue: SaveQueue, tracker: UnsavedTracker, leavingNow: MutableRefObject<boolean>, saved: boolean): PageLeave {
  const [leaving, setLeaving] = useState(false);
  const [settling, setSettling] = useState(false);
  const [reloadHeld, setReloadHeld] = useState(false);
  // The reasons for which the frame is held: a close or signal until called off, a reload until it fails.
  const holds = useRef(new Map<LeaveReason, number>());
  const waits = useRef(0);

  if (saved && reloadHeld) setReloadHeld(false);

  useEffect(() => {
    const host = window as LeaveHost;
    const showHolds = () => {
      const held = [...holds.current.values()].some((count) => count > 0);
      leavingNow.current = held;
      setLeaving(held);
    };
    const hold = (reason: LeaveReason, by: number) => {
      holds.current.set(reason, Math.max(0, (holds.current.get(reason) ?? 0) + by));
      showHolds();
    };

    async function saveBeforeLeaving(reason: LeaveReason): Promise<LeaveOutcome> {
      tracker.cancelRetry();
      const began = Date.now();
      for (let tries = 0; ; tries++) {
        await queue.whenIdle();
        if (!tracker.unsaved()) return { saved: true };
        const again = reason === "signal" ? Date.now() - began < SIGNAL_TRY_MS : tries === 0;
        if (!again) break;
        if (tries > 0) await pause(SIGNAL_TRY_PAUSE_MS);
        await queue.enqueueWhole(tracker.saveLatest).catch(() => undefined);
      }
      return { saved: false, ...tracker.report() };
    }

    const settle = async (reason?: LeaveReason): Promise<LeaveOutcome | undefined> => {
      waits.current += 1;
      const notice = setTimeout(() => setSettling(true), SETTLE_NOTICE_MS);
      if (reason) hold(reason, 1);
      try {
        if (!reason) {
          await queue.whenIdle();
          return undefined;
        }
        const outcome = await saveBeforeLeaving(reason);
        // A reload that would drop the newest data does not happen: the page stays and says so.
        if (reason === "reload" && !outcome.saved) {
          hold("reload", -1);
          setReloadHeld(true);
          tracker.retryLater();
        }
        return outcome;
      } finally {
        clearTimeout(notice);
        waits.current -= 1;
        if (waits.current === 0) setSettling(false);
      }
    };

    const resume = () => {
      holds.current.delete("close");
      holds.current.delete("signal");
      showHolds();
      if (tracker.unsaved()) tracker.retryLater();
    };

    host.__dovantaSettle = settle;
    host.__dovantaResume = resume;
    return () => {
      if (host.__dovantaSettle === settle) delete host.__dovantaSettle;
      if (host.__dovantaResume === resume) delete host.__dovantaResume;
    };
  }, [queue, tracker, leavingNow]);

  return { leaving, settling, reloadHeld };
}
