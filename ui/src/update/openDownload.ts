// Opening the download address in the system's browser, or a new tab in the preview.
import { isDesktop } from "../state/storage";

/** A failure to open is not reported. */
export async function openDownload(address: string): Promise<void> {
  try {
    if (isDesktop()) {
      const opener = await import("../shell/opener");
      await opener.openUrl(address);
    } else {
      window.open(address, "_blank", "noopener");
    }
  } catch {
    // nothing to show: the planner can press the button again
  }
}
