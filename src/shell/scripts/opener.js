// The opener plugin's page script: a click on a link that would open a new window (target
// _blank, or Ctrl/Shift held) whose address has one of `schemes` goes to the opener instead.
(schemes) => {
  "use strict";
  const ipc = window.__DOVANTA_IPC__;
  if (window.top !== window || !ipc) return;
  const external = schemes.map((scheme) => scheme + ":");
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((target) => target && target.nodeName === "A");
    if (!anchor || !anchor.href) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!external.includes(url.protocol)) return;
    event.preventDefault();
    ipc.invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
  });
}
