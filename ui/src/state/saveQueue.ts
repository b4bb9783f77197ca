// The serial save queue: jobs run one at a time in call order; a failed job does not stop the next.
// Whole-dataset saves that wait behind a running job are merged: only the newest of a run of them
// runs, since it holds every change of the ones before it.

export interface SaveQueue {
  /** Runs the job after every earlier job has settled; the promise settles with the job's own outcome. */
  enqueue<T>(job: () => Promise<T>): Promise<T>;
  /**
   * Queues a job that writes the whole of the newest data. While it waits, a later such job that is
   * queued directly after it takes its place: the later job runs in its stead, and both promises
   * settle with the outcome of that one run. A job that has started is never replaced, and no job is
   * merged across a job queued with `enqueue` in between, so the order of writes stays as called.
   */
  enqueueWhole(job: () => Promise<void>): Promise<void>;
  /** Resolves once no job is waiting or running, including jobs queued while waiting. */
  whenIdle(): Promise<void>;
  /** True while no job is waiting or running. */
  isIdle(): boolean;
}

interface Waiter {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
}

interface Entry {
  job: () => Promise<unknown>;
  whole: boolean;
  waiters: Waiter[];
}

export function createSaveQueue(): SaveQueue {
  const waiting: Entry[] = [];
  let running = false;
  let idleWaiters: (() => void)[] = [];

  function settleIdle() {
    const waiters = idleWaiters;
    idleWaiters = [];
    for (const resolve of waiters) resolve();
  }

  async function run(entry: Entry) {
    try {
      const value = await entry.job();
      for (const waiter of entry.waiters) waiter.resolve(value);
    } catch (reason) {
      for (const waiter of entry.waiters) waiter.reject(reason);
    }
  }

  // Runs `first`, then every job waiting behind it, one at a time.
  async function drain(first: Entry) {
    // The first job starts on the next microtask, as a chained promise would, so that its caller
    // has the promise before the job runs.
    await Promise.resolve();
    for (let entry: Entry | undefined = first; entry; entry = waiting.shift()) await run(entry);
    running = false;
    settleIdle();
  }

  function add(job: () => Promise<unknown>, whole: boolean): Promise<unknown> {
    const outcome = new Promise((resolve, reject) => {
      const waiter = { resolve, reject };
      const entry: Entry = { job, whole, waiters: [waiter] };
      if (!running) {
        // An idle queue starts the job at once: it counts as running, so nothing queued after it
        // takes its place.
        running = true;
        void drain(entry);
        return;
      }
      const last = waiting[waiting.length - 1];
      if (whole && last?.whole) {
        last.job = job;
        last.waiters.push(waiter);
      } else {
        waiting.push(entry);
      }
    });
    // A caller that does not look at the outcome leaves no unhandled rejection behind: the queue
    // has taken note of it.
    outcome.catch(() => undefined);
    return outcome;
  }

  return {
    enqueue<T>(job: () => Promise<T>): Promise<T> {
      return add(job, false) as Promise<T>;
    },
    enqueueWhole(job: () => Promise<void>): Promise<void> {
      return add(job, true) as Promise<void>;
    },
    whenIdle(): Promise<void> {
      if (!running) return Promise.resolve();
      return new Promise((resolve) => idleWaiters.push(resolve));
    },
    isIdle(): boolean {
      return !running;
    },
  };
}
