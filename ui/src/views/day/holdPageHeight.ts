// Keeps the page from getting shorter while the day editor is open over it.
import { type RefObject, useLayoutEffect } from "react";

/**
 * While `active`, the element (the frame) keeps the tallest height it has had: a choice in the day editor
 * that fills an open slot removes a row of the panel behind it, and WebKit repaints every tile of the page
 * when the page's height changes, where otherwise it repaints only the day and the rows that moved. The
 * page gets its own height back when the editor closes. Growing is never held back.
 */
export function useHoldPageHeight(frame: RefObject<HTMLElement | null>, active: boolean): void {
  useLayoutEffect(() => {
    const element = frame.current;
    if (!active || element === null) return;
    let held = 0;
    const hold = () => {
      const height = element.getBoundingClientRect().height;
      if (height <= held) return;
      held = height;
      // Never below the window's height, which the frame's own rule asks for, should the window grow.
      element.style.minHeight = `max(100vh, ${held}px)`;
    };
    hold();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(hold);
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      element.style.minHeight = "";
    };
  }, [frame, active]);
}
