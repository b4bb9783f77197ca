// Fixed values of the page.
export const APP_VERSION = "1.1.5";

/** The maker's web server; keep in step with the host's configuration. */
export const MAKER_SERVER = "quenwick.example";

export const constants = {
  appName: "Dovanta",
  dataDirName: "Dovanta",
  updateVersionUrl: `https://${MAKER_SERVER}/downloads/dovanta/version.json`,
} as const;

/** The data folder as the screens name it, with this platform's separator: "Documents/Dovanta/". */
export const dataFolderText = `Documents/${constants.dataDirName}/`;
