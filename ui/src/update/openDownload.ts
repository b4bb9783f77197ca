// Opening the download address in the system's browser, or a new tab in the preview.
import product from "../../../config/product.json";
import { isDesktop } from "../state/storage";

// The schemes that the program's opener admits; the preview opens no other address either, so a
// document from the network cannot make it run a javascript: or data: address in a new tab.
const OPENABLE = new Set(product.openableSchemes.map((scheme) => `${scheme}:`));

function openableInPreview(address: string): boolean {
  try {
    return OPENABLE.has(new URL(address).protocol);
  } catch {
    return false;
  }
}

/** A failure to open, or an address that may not be opened, is not reported. */
export async function openDownload(address: string): Promise<void> {
  try {
    if (isDesktop()) {
      const opener = await import("../shell/opener");
      await opener.openUrl(address);
    } else if (openableInPreview(address)) {
      window.open(address, "_blank", "noopener");
    }
  } catch {
    // nothing to show: the planner can press the button again
  }
}
