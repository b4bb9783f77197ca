// The dialog plugin's page script: alert() shows a message box without waiting; confirm() asks
// OK/Cancel and resolves to true exactly when the answer is "Ok".
() => {
  "use strict";
  const ipc = window.__DOVANTA_IPC__;
  if (window.top !== window || !ipc) return;
  const text = (message) => (message === undefined ? "" : String(message));
  window.alert = function alert(message) {
    ipc.invoke("plugin:dialog|message", { message: text(message) }).catch(() => {});
  };
  window.confirm = function confirm(message) {
    return ipc
      .invoke("plugin:dialog|message", { message: text(message), buttons: "OkCancel" })
      .then((answer) => answer === "Ok", () => false);
  };
}
