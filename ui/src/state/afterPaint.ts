// Lets work wait until the browser has painted the frame that shows the latest change.

/** Longest wait for a frame that does not come (a window that went out of sight meanwhile). */
const FRAME_WAIT_MS = 100;

/**
 * Resolves just after the next frame has been painted; at once where nothing is painted (no
 * animation frames, or a page out of sight).
 */
export function afterNextPaint(): Promise<void> {
  if (typeof requestAnimationFrame !== "function" || typeof document === "undefined" || document.visibilityState !== "visible") {
    return Promise.resolve();
  }
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearTimeout(fallback);
      resolve();
    };
    const fallback = setTimeout(finish, FRAME_WAIT_MS);
    // The animation frame runs before the paint; the task after it runs once the frame is out.
    requestAnimationFrame(() => setTimeout(finish, 0));
  });
}

let unpainted: Promise<void> | null = null;

/** Notes that the page has just changed what it shows; the next frame will show it. */
export function noteChange(): void {
  if (unpainted) return;
  const painted: Promise<void> = afterNextPaint().then(() => {
    if (unpainted === painted) unpainted = null;
  });
  unpainted = painted;
}

/** Resolves once every change noted so far has been painted; at once when none is waiting. */
export function changesPainted(): Promise<void> {
  return unpainted ?? Promise.resolve();
}
