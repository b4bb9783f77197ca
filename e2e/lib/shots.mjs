// Screenshots (and files) the desktop tests keep of what they check: set DOVANTA_E2E_OUT to a folder to keep them.
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

/** Writes the window's page as `<name>.png` into DOVANTA_E2E_OUT, when that is set. */
export async function keepScreenshot(session, name) {
  const folder = process.env.DOVANTA_E2E_OUT;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, `${name}.png`), await session.screenshot());
}

/** Copies a file the program wrote (a PDF, say) into DOVANTA_E2E_OUT as `name`, when that is set. */
export function keepFile(file, name) {
  const folder = process.env.DOVANTA_E2E_OUT;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  copyFileSync(file, join(folder, name));
}
