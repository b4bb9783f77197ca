// Fixed values of the page.
import product from "../../config/product.json";

/** The program's version, one definition for the host and the page. */
export const APP_VERSION: string = product.version;

/** The maker's web server (without "www."), one definition for the host and the page. */
export const MAKER_SERVER: string = product.makerServer;

export const constants = {
  appName: "Dovanta",
  dataDirName: "Dovanta",
  updateVersionUrl: `https://${MAKER_SERVER}/downloads/dovanta/version.json`,
} as const;

/** The data folder as the screens name it, with this platform's separator: "Documents/Dovanta/". */
export const dataFolderText = `Documents/${constants.dataDirName}/`;
