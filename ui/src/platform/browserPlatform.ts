// The browser preview's platform: local storage, the browser's fetch and new tabs; no native dialogs, no PDF.
import product from "../../../config/product.json";
import { BrowserStorage } from "../state/BrowserStorage";
import type { PlatformPort } from "./PlatformPort";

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

/** The preview writes no files, so it has none to open. */
const NO_FILES = "The browser preview has no files to open.";

export function browserPlatform(): PlatformPort {
  return {
    mode: "browser",
    storage: new BrowserStorage(),
    http: {
      get: (url) => window.fetch(url),
    },
    opener: {
      openUrl: async (address) => {
        if (openableInPreview(address)) window.open(address, "_blank", "noopener");
      },
      openPath: () => Promise.reject(NO_FILES),
      revealItemInDir: () => Promise.reject(NO_FILES),
    },
    dialogs: null,
    pdf: null,
  };
}
