// What the browser itself shows for the preview's backups: a download, a text prompt, a file chooser.

/** Lets the browser download a text as a file of the given name; where it lands is the browser's choice. */
export function downloadText(fileName: string, text: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.style.display = "none";
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
    URL.revokeObjectURL(url);
  }
}

/** The browser's own text prompt; a cancelled prompt and an empty answer both give null. */
export function promptForText(question: string, filledIn: string): string | null {
  const answer = window.prompt(question, filledIn);
  return answer ? answer : null;
}

/** Opens the browser's file chooser; null when it is closed without a file. */
export function chooseFile(accept: string): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.style.display = "none";
    const finish = (file: File | null) => {
      input.remove();
      resolve(file);
    };
    input.addEventListener("change", () => finish(input.files?.[0] ?? null), { once: true });
    input.addEventListener("cancel", () => finish(null), { once: true });
    document.body.append(input);
    input.click();
  });
}
