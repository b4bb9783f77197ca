// jsdom leaves the keyboard on a control that is disabled or made inert; the engines take it away to
// the page. This does the same in a test, so that a test sees where the keyboard ends up in them.

/** Blurs the focused element whenever it is disabled or inside an inert part; returns the undo. */
export function dropFocusLikeEngines(): () => void {
  const observer = new MutationObserver(() => {
    const active = document.activeElement;
    if (!(active instanceof HTMLElement) || (!active.matches(":disabled") && active.closest("[inert]") === null)) return;
    // jsdom's blur() ignores an element that cannot take the keyboard: the page takes it instead.
    document.body.tabIndex = -1;
    document.body.focus();
    document.body.removeAttribute("tabindex");
  });
  observer.observe(document, { subtree: true, attributes: true, attributeFilter: ["disabled", "inert"] });
  return () => observer.disconnect();
}
