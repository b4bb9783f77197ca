// The installed program's platform: the host's storage and the shell's dialog, PDF, HTTP and opener clients.
import { DesktopStorage } from "../state/DesktopStorage";
import type { PlatformPort } from "./PlatformPort";

// Each shell client is imported on its first use, so none of them is part of the start; the
// module system loads each one once.
const core = () => import("../shell/core");
const dialog = () => import("../shell/dialog");
const http = () => import("../shell/http");
const opener = () => import("../shell/opener");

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
