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
