// Where the keyboard goes after a control's work has disabled it, or made its screen inert, for a while.
import { useCallback, useLayoutEffect, useRef, useState } from "react";

/** Of the control whose work ended: what takes the keyboard when the control itself cannot. */
export type HandFocusTo = (control: HTMLElement) => HTMLElement | null | undefined;

interface Waiting {
  control: HTMLElement;
  handTo: HandFocusTo | undefined;
  ended: boolean;
}

/** Whether an element can take the keyboard: on the page, enabled and outside an inert part. */
function takesFocus(element: HTMLElement | null | undefined): element is HTMLElement {
  return !!element && element.isConnected && !element.matches(":disabled") && element.closest("[inert]") === null;
}

/**
 * A control that is disabled while its work runs ("Build month"), or whose screen is inert meanwhile
 * ("Back up now"), drops the keyboard on the page, where no key reaches the screen until the next Tab.
 * `keep(event, work, handTo)` runs the work of the control that `event` came from. When that control
 * had the keyboard, it gets it back once the work has ended (a promise settled) and the control can
 * take it again, brought into sight; when it stays disabled ("Add event", whose title is emptied),
 * `handTo` of it gets the keyboard instead. A keyboard that the planner has moved elsewhere meanwhile
 * stays there.
 */
export function useKeepFocus() {
  const waiting = useRef<Waiting | null>(null);
  const [, setEnded] = useState(0);

  // Once the work has ended and the screen is drawn again with its outcome.
  useLayoutEffect(() => {
    const target = waiting.current;
    if (target === null || !target.ended) return;
    waiting.current = null;
    const active = document.activeElement;
    if (active !== null && active !== document.body && active !== target.control) return;
    const next = takesFocus(target.control) ? target.control : target.handTo?.(target.control);
    if (!takesFocus(next)) return;
    next.focus();
    // The engine brings a focused control into sight only when none of it is in sight.
    next.scrollIntoView?.({ block: "nearest" });
  });

  return useCallback(<T,>(event: { currentTarget: HTMLElement }, work: () => T, handTo?: HandFocusTo): T => {
    const control = event.currentTarget;
    const entry: Waiting | null = document.activeElement === control ? { control, handTo, ended: false } : null;
    waiting.current = entry;
    const end = () => {
      if (entry === null || waiting.current !== entry) return;
      entry.ended = true;
      setEnded((n) => n + 1);
    };
    let result: T;
    try {
      result = work();
    } catch (failure) {
      end();
      throw failure;
    }
    if (result instanceof Promise) result.then(end, end);
    else end();
    return result;
  }, []);
}
