// The page's application state: start, dataset, saved months, shown month and view, and the save queue.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { buildMonthAfter, emptyDataset, isMonthChanged, makeSavedMonth, migrateRotationNames } from "../engine";
import type { BackupInfo, BuiltMonth, Dataset, MonthBuild, SavedMonth, SavedMonths } from "../engine";
import { ScheduleContext, type Operation, type ScheduleContextValue, type UpdateOptions } from "./context";
import { currentMonth } from "./dates";
import { editedCopy } from "../edits/editedCopy";
import { afterNextPaint } from "./afterPaint";
import { useToday } from "./useToday";
import { parseRouteHash } from "./route";
import { sameBuildInputs, sameValue } from "./sameBuildInputs";
import { createSaveQueue } from "./saveQueue";
import type { StorageAdapter } from "./storageAdapter";
import { UnsavedTracker } from "./unsavedTracker";
import { usePageLeave } from "./usePageLeave";

export const OPEN_FAILED = "Could not open the schedule.";
/** Why an edit made while a restore or an off-PC copy ran was not taken. */
export const EDIT_REFUSED_TEXT = "A change was not saved because a backup or restore was running. Please make it again.";
/** Why an edit was not taken once the window had begun to close (the frame takes none by then). */
export const LEAVING_TEXT = "The window is closing.";
/** Why an off-PC copy was not made: it would lack the changes that could not be saved. */
export const COPY_UNSAVED_TEXT = "The latest changes are not saved yet, so no copy was made.";

/** The screens that show the built month itself (the day editor opens over them). */
const MONTH_VIEWS = new Set(["month", "gaps", "review", "print"]);

/**
 * The new build with each day that came out the same as in the previous build replaced by the
 * previous day, so that what draws a day can tell an unchanged one by identity.
 */
function withSameDaysKept(previous: BuiltMonth | undefined, built: BuiltMonth): BuiltMonth {
  if (!previous || previous.month !== built.month || previous.days.length !== built.days.length) return built;
  const days = built.days.map((day, i) => (sameValue(previous.days[i], day) ? previous.days[i] : day));
  return { ...built, days };
}

/**
 * The month built from the dataset, starting from the last build (see buildMonthAfter) and keeping
 * its unchanged days; the last build itself where nothing the builder reads has changed.
 */
function nextBuild(last: MonthBuild | null, dataset: Dataset, month: string): MonthBuild {
  if (last && last.month === month && sameBuildInputs(last.dataset, dataset)) return last;
  const next = buildMonthAfter(last, dataset, month);
  return { ...next, built: withSameDaysKept(last?.built, next.built) };
}

/** The loaded dataset with legacy rotation names replaced, or the loaded one itself when none changed. */
function withCurrentRotationNames(data: Dataset): Dataset {
  const renamed = migrateRotationNames(data.rotations);
  const changed = renamed.some((rotation, i) => rotation.name !== data.rotations[i].name);
  return changed ? { ...data, rotations: renamed } : data;
}

export function ScheduleProvider({ children, storage: given }: { children: ReactNode; storage: StorageAdapter }) {
  const [storage] = useState<StorageAdapter>(() => given);
  const [route] = useState(() => parseRouteHash());
  const [queue] = useState(createSaveQueue);

  const [ready, setReady] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [corrupt, setCorrupt] = useState(false);
  const [closeBackup, setCloseBackup] = useState<BackupInfo | null>(null);
  const [offerCloseBackup, setOfferCloseBackup] = useState(false);
  const [dataDir, setDataDir] = useState("");
  const [data, setData] = useState<Dataset>(emptyDataset);
  const [months, setMonths] = useState<SavedMonths>({});
  const [month, setMonth] = useState(() => route.month ?? currentMonth());
  const [view, setView] = useState(route.view);
  const [bannerDismissed, setBannerDismissed] = useState(false);
  const [saveFailed, setSaveFailed] = useState(false);
  const [operation, setOperation] = useState<Operation | null>(null);
  const [editRefused, setEditRefused] = useState(false);

  const latest = useRef<Dataset>(data);
  // The last build, kept so that an edit the builder does not read (a print setting, say) shows
  // the same month without building it again, and a day's edit builds only that day again.
  const lastBuild = useRef<MonthBuild | null>(null);
  const shownMonth = useRef(month);
  shownMonth.current = month;
  // How many operations run (a restore, an off-PC copy); edits are refused while any does.
  const operations = useRef(0);
  // Counts the datasets read back from storage and shown. An edit is a copy of the dataset shown
  // when it was made; once newer data has been read back (after a restore or an off-PC copy), its
  // save would write older data over what storage now holds, so it is refused instead.
  const loadCount = useRef(0);
  // True once the window has asked the page to settle before it closes, reloads or ends.
  const leavingNow = useRef(false);
  const [tracker] = useState(
    () =>
      new UnsavedTracker(
        {
          storage: given,
          queue,
          latest: () => latest.current,
          mayRetry: () => operations.current === 0 && !leavingNow.current,
          failedChanged: setSaveFailed,
        },
        data,
      ),
  );
  useEffect(() => () => tracker.cancelRetry(), [tracker]);
  const { leaving, settling, reloadHeld } = usePageLeave(queue, tracker, leavingNow, !saveFailed);

  const showDataset = useCallback((next: Dataset) => {
    latest.current = next;
    setData(next);
  }, []);

  const reload = useCallback(async () => {
    const loaded = await storage.load();
    const dataset = withCurrentRotationNames(loaded.data);
    if (dataset !== loaded.data) await storage.saveDataset(dataset, { skipBackup: true, clearMonths: false });
    loadCount.current += 1;
    showDataset(dataset);
    setMonths(loaded.months);
    // What is shown is now what is stored, so no failed edit is left unsaved on screen.
    tracker.storesAll(dataset);
    const backups = await storage.listBackups();
    setCloseBackup(backups[0] ?? null);
  }, [storage, showDataset, tracker]);

  useEffect(() => {
    let alive = true;
    (async () => {
      try {
        const init = await storage.init();
        if (!alive) return;
        setDataDir(init.dataDir);
        setCloseBackup(init.closeBackup);
        if (init.corrupt) {
          setCorrupt(true);
          setError(init.error);
          setReady(true);
          return;
        }
        await reload();
        if (!alive) return;
        setOfferCloseBackup(init.offerCloseBackup === true && init.closeBackup !== null);
        setReady(true);
      } catch (e) {
        if (!alive) return;
        setError(e instanceof Error ? e.message : OPEN_FAILED);
        setReady(true);
      }
    })();
    return () => {
      alive = false;
    };
  }, [storage, reload]);

  useEffect(() => {
    const onLeave = () => {
      storage.backup("close").catch(() => undefined);
    };
    window.addEventListener("beforeunload", onLeave);
    return () => window.removeEventListener("beforeunload", onLeave);
  }, [storage]);

  const makeBuild = useCallback(
    (monthText: string, dataset: Dataset) => makeSavedMonth(monthText, nextBuild(lastBuild.current, dataset, monthText).built, new Date()),
    [],
  );
  const showBuild = useCallback((saved: SavedMonth) => setMonths((prev) => ({ ...prev, [saved.month]: saved })), []);

  /**
   * Builds a saved month again after an edit of the dataset `dataset`, and shows that build whether
   * or not it reaches the file, as the edit itself stays shown: a build that could not be saved (its
   * own save failed, or `datasetSaved` is false because the dataset save before it did) is kept by
   * the tracker and saved again with the newest data.
   */
  const rebuildAfterEdit = useCallback(
    async (monthText: string, dataset: Dataset, datasetSaved: boolean) => {
      const saved = makeBuild(monthText, dataset);
      try {
        if (datasetSaved) await tracker.writeMonth(saved);
        else tracker.keepMonth(saved);
      } finally {
        showBuild(saved);
      }
    },
    [tracker, makeBuild, showBuild],
  );

  /**
   * Refuses an edit while an operation runs, saying so on screen, and once the window has begun to
   * close (the frame takes no input then); null when edits are taken.
   */
  const refusedEdit = useCallback((): Promise<never> | null => {
    if (leavingNow.current) return Promise.reject(new Error(LEAVING_TEXT));
    if (operations.current === 0) return null;
    setEditRefused(true);
    return Promise.reject(new Error(EDIT_REFUSED_TEXT));
  }, []);

  /** Rejects a save built from a dataset shown before the last one read back from storage. */
  const notStale = useCallback((madeAfterLoad: number) => {
    if (madeAfterLoad === loadCount.current) return;
    setEditRefused(true);
    throw new Error(EDIT_REFUSED_TEXT);
  }, []);

  const update = useCallback(
    (mutator: (data: Dataset) => void, options: UpdateOptions = {}): Promise<void> => {
      const refused = refusedEdit();
      if (refused) return refused;
      // Only the lists and records the edit touches are new; the rest is shared with the shown dataset.
      let copy: Dataset;
      try {
        copy = editedCopy(latest.current, mutator);
      } catch (e) {
        return Promise.reject(e);
      }
      tracker.edited(latest.current);
      showDataset(copy);
      setEditRefused(false);
      const madeAfterLoad = loadCount.current;
      // Writing out and sending the whole dataset waits for the frame that shows the edit, so that
      // it does not hold that frame up; the saves run one at a time, in order.
      const painted = afterNextPaint();
      const { rebuildMonth } = options;
      const save = async () => {
        await painted;
        notStale(madeAfterLoad);
        try {
          await tracker.write(copy);
        } catch (failure) {
          if (rebuildMonth) await rebuildAfterEdit(rebuildMonth, copy, false);
          throw failure;
        }
        if (rebuildMonth) await rebuildAfterEdit(rebuildMonth, copy, true);
      };
      // A plain dataset save that waits behind a running one is taken over by the next edit's save,
      // which holds this edit too: a slow disk then writes the newest data once, not every step.
      return rebuildMonth ? queue.enqueue(save) : queue.enqueueWhole(save);
    },
    [queue, tracker, showDataset, rebuildAfterEdit, refusedEdit, notStale],
  );

  const buildMonthNow = useCallback(() => {
    const refused = refusedEdit();
    if (refused) return refused;
    const monthText = shownMonth.current;
    // A build the planner asked for says itself when it fails, and the month stays as it was.
    return queue.enqueue(async () => {
      const saved = makeBuild(monthText, latest.current);
      await storage.saveMonth(saved);
      tracker.storesMonth(saved);
      showBuild(saved);
    });
  }, [queue, storage, tracker, makeBuild, showBuild, refusedEdit]);

  const replaceAll = useCallback(
    (dataset: Dataset) => {
      const refused = refusedEdit();
      if (refused) return refused;
      return queue.enqueue(async () => {
        await storage.saveDataset(dataset, { clearMonths: true, skipBackup: true });
        showDataset(dataset);
        setMonths({});
        tracker.storesAll(dataset);
      });
    },
    [queue, storage, showDataset, refusedEdit, tracker],
  );

  /**
   * Runs a restore or an off-PC copy with edits refused from its start (the click, or the chosen
   * file) until the data read back after it is shown. The action calls storage directly, but only
   * once every queued save has reached it, so that a copy holds the latest edits and no queued save
   * can write older data over a restore or over the folder and time that the copy wrote.
   */
  const runOperation = useCallback(
    async <T,>(kind: Operation, action: () => Promise<T>): Promise<T> => {
      operations.current += 1;
      setOperation(kind);
      try {
        return await action();
      } finally {
        operations.current -= 1;
        if (operations.current === 0) setOperation(null);
      }
    },
    [],
  );

  const backupNow = useCallback(async (): Promise<string | null> => {
    const folder = latest.current.settings.backupFolder;
    if (!folder) return null;
    return runOperation("backup", async () => {
      await queue.whenIdle();
      // The copy is made of the file, and the data read back afterwards is shown: changes that
      // could not be saved would be in neither. They are tried once more, and kept when that fails.
      if (tracker.unsaved()) await tracker.saveLatest().catch(() => undefined);
      if (tracker.unsaved()) throw new Error(COPY_UNSAVED_TEXT);
      const info = await storage.backupToFolder(folder);
      await reload();
      return info.path;
    });
  }, [queue, storage, reload, runOperation, tracker]);

  const chooseBackupFolder = useCallback(async () => {
    const folder = await storage.pickDirectory();
    if (folder == null) return;
    await update((d) => {
      d.settings.backupFolder = folder;
    });
  }, [storage, update]);

  const restoreFrom = useCallback(
    (path: string) =>
      runOperation("restore", async () => {
        await queue.whenIdle();
        await storage.restore(path);
        await reload();
        setOfferCloseBackup(false);
        setCorrupt(false);
        setError(null);
      }),
    [queue, storage, reload, runOperation],
  );

  // The operation starts once a file is chosen: while the picker is open nothing is restoring yet,
  // and an edit made meanwhile is saved before the restore like any earlier one.
  const restore = useCallback(async (): Promise<boolean> => {
    const file = await storage.pickBackupFile();
    if (file == null) return false;
    await restoreFrom(file);
    setReady(true);
    return true;
  }, [storage, restoreFrom]);

  const refreshBackups = useCallback(async () => {
    const backups = await storage.listBackups();
    setCloseBackup(backups[0] ?? null);
  }, [storage]);

  const dismissBanner = useCallback(() => setBannerDismissed(true), []);
  const declineCloseBackup = useCallback(() => setOfferCloseBackup(false), []);

  // Where the month is not on screen (the editing screens), only the rail's counts and the hidden
  // print copy show the build: an edit there is built once its own frame is painted, so typing
  // does not wait for a build. The month screens, and a month not built yet, build at once.
  const monthOnScreen = MONTH_VIEWS.has(view);
  const [paintedData, setPaintedData] = useState(data);
  // On the month screens the build follows each edit at once; what was painted catches up in the
  // same render rather than in another one after it.
  if (monthOnScreen && paintedData !== data) setPaintedData(data);
  useEffect(() => {
    if (monthOnScreen || paintedData === data) return;
    // An edit that the builder does not read (a printed text, say) would build the same month: it
    // needs neither the build nor another render of the state for one.
    if (sameBuildInputs(paintedData, data)) return;
    let alive = true;
    void afterNextPaint().then(() => {
      if (alive) setPaintedData(data);
    });
    return () => {
      alive = false;
    };
  }, [data, paintedData, monthOnScreen]);
  const buildData = !monthOnScreen && lastBuild.current?.month === month ? paintedData : data;
  const live = useMemo(() => {
    if (!ready || corrupt) return null;
    lastBuild.current = nextBuild(lastBuild.current, buildData, month);
    return lastBuild.current.built;
  }, [ready, corrupt, buildData, month]);
  const saved = months[month];
  const shown = saved ? saved.built : live;
  const dirty = useMemo(() => (saved && live ? isMonthChanged(saved, live) : false), [saved, live]);
  const today = useToday();

  const value = useMemo<ScheduleContextValue>(
    () => ({
      ready,
      error,
      corrupt,
      closeBackup,
      offerCloseBackup,
      dataDir,
      data,
      months,
      month,
      view,
      bannerDismissed,
      saveFailed,
      operation,
      editRefused,
      settling,
      leaving,
      reloadHeld,
      mode: storage.mode,
      today,
      live,
      shown,
      dirty,
      setMonth,
      setView,
      dismissBanner,
      update,
      buildMonthNow,
      replaceAll,
      reload,
      backupNow,
      chooseBackupFolder,
      restore,
      restoreNamed: restoreFrom,
      refreshBackups,
      declineCloseBackup,
    }),
    [
      ready, error, corrupt, closeBackup, offerCloseBackup, dataDir, data, months, month, view, bannerDismissed, saveFailed,
      operation, editRefused, settling, leaving, reloadHeld, storage, today, live, shown, dirty, dismissBanner, update, buildMonthNow, replaceAll,
      reload, backupNow, chooseBackupFolder, restore, restoreFrom, refreshBackups, declineCloseBackup,
    ],
  );

  return <ScheduleContext.Provider value={value}>{children}</ScheduleContext.Provider>;
}
