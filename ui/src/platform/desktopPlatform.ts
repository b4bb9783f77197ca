// The installed program's platform: the host's storage and the shell's dialog, PDF, HTTP and opener clients.
import { DesktopStorage } from "../state/DesktopStorage";
import type { PlatformPort } from "./PlatformPort";

/** Loads a module on its first use and keeps it, so the shell's clients stay out of the start. */
function onFirstUse<T>(load: () => Promise<T>): () => Promise<T> {
  let loaded: Promise<T> | null = null;
  return () => (loaded ??= load());
}

const core = onFirstUse(() => import("../shell/core"));
const dialog = onFirstUse(() => import("../shell/dialog"));
const http = onFirstUse(() => import("../shell/http"));
const opener = onFirstUse(() => import("../shell/opener"));

export function desktopPlatform(): PlatformPort {
  return {
    mode: "desktop",
    storage: new DesktopStorage(),
    http: {
      get: async (url) => (await http()).fetch(url, { method: "GET", maxRedirections: 10 }),
    },
    opener: {
      openUrl: async (address) => (await opener()).openUrl(address),
      openPath: async (path) => (await opener()).openPath(path),
      revealItemInDir: async (path) => (await opener()).revealItemInDir(path),
    },
    dialogs: {
      saveFile: async (options) => {
        const answer: unknown = await (await dialog()).save(options);
        return typeof answer === "string" ? answer : null;
      },
    },
    pdf: {
      save: async (path, paper) => {
        await (await core()).invoke("save_schedule_pdf", { path, paper });
      },
    },
  };
}
