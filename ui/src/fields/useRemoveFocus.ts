// Where the keyboard goes when a row of a list is removed, so it is not dropped on the page.
import { useCallback, useLayoutEffect, useRef, type MouseEvent } from "react";

export interface RemoveFocusOptions {
  /** Selects, from the element that holds the rows, the control of each row that takes the keyboard. */
  controls?: string;
  /** Whether the row before the removed one is tried when no row took its place. */
  rowBefore?: boolean;
}

/**
 * `onRemove(index, remove)` is the click handler of the control of row `index` (by default a wizard
 * list's Remove: a `danger` button in a `.row`), which runs `remove`. Once the list is drawn again, the
 * same control of the row that took the removed row's place has the focus, else (with `rowBefore`) that
 * of the row before it, else `add`: the control after the list that adds to it (the list's Add button,
 * or the first field of the row that adds).
 */
export function useRemoveFocus<Add extends HTMLElement = HTMLButtonElement>({
  controls = ":scope > .row > button.danger",
  rowBefore = true,
}: RemoveFocusOptions = {}) {
  const add = useRef<Add>(null);
  const pending = useRef<{ scope: Element; index: number } | null>(null);

  useLayoutEffect(() => {
    const target = pending.current;
    if (target === null) return;
    pending.current = null;
    const rows = target.scope.querySelectorAll<HTMLElement>(controls);
    const next = target.index < rows.length ? rows[target.index] : rowBefore && rows.length > 0 ? rows[rows.length - 1] : add.current;
    next?.focus();
    // The engine brings a focused control into sight only when none of it is in sight; a control half
    // under the window's edge is brought in whole.
    next?.scrollIntoView?.({ block: "nearest" });
  });

  const onRemove = useCallback(
    (index: number, remove: () => void) => (event: MouseEvent<HTMLElement>) => {
      const scope = event.currentTarget.parentElement?.parentElement;
      if (scope) pending.current = { scope, index };
      remove();
    },
    [],
  );

  return { add, onRemove };
}
