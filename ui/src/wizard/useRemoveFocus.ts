// Where the keyboard goes when a row of a wizard list is removed, so it is not dropped on the page.
import { useCallback, useLayoutEffect, useRef, type MouseEvent } from "react";

/**
 * `onRemove(index, remove)` is the click handler of the Remove of row `index` (a `danger` button in a
 * `.row` of the step's card), which runs `remove`. Once the list is drawn again, the Remove of the row
 * that took the removed row's place has the focus, else the Remove of the row before it, else the
 * list's Add button (`add`).
 */
export function useRemoveFocus() {
  const add = useRef<HTMLButtonElement>(null);
  const pending = useRef<{ scope: Element; index: number } | null>(null);

  useLayoutEffect(() => {
    const target = pending.current;
    if (target === null) return;
    pending.current = null;
    const removes = target.scope.querySelectorAll<HTMLElement>(":scope > .row > button.danger");
    const next = removes.length > 0 ? removes[Math.min(target.index, removes.length - 1)] : add.current;
    next?.focus();
  });

  const onRemove = useCallback(
    (index: number, remove: () => void) => (event: MouseEvent<HTMLElement>) => {
      const scope = event.currentTarget.closest(".row")?.parentElement;
      if (scope) pending.current = { scope, index };
      remove();
    },
    [],
  );

  return { add, onRemove };
}
