// The page's application state and its storage.
export { ScheduleProvider, OPEN_FAILED, EDIT_REFUSED_TEXT } from "./ScheduleProvider";
export { useSchedule, ScheduleContext, type ScheduleContextValue, type UpdateOptions, type Operation } from "./context";
export { useWrite } from "./useWrite";
export { todayString, currentMonth, backupTimestamp } from "./dates";
export { VIEW_IDS, parseRouteHash, routeHash, type Route, type ViewId } from "./route";
export { createSaveQueue, type SaveQueue } from "./saveQueue";
export type { StorageAdapter, SaveDatasetOptions } from "./storageAdapter";
export { DesktopStorage } from "./DesktopStorage";
export { BrowserStorage, BROWSER_DATA_DIR } from "./BrowserStorage";
export {
  readBrowserState,
  writeBrowserState,
  normalizeSettings,
  backupInfoOf,
  emptyBrowserState,
  STORAGE_KEY,
  LEGACY_STORAGE_KEY,
  type BrowserState,
  type StoredBackup,
} from "./browserState";
