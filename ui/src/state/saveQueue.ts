// The serial save queue: jobs run one at a time in call order; a failed job does not stop the next.

export interface SaveQueue {
  /** Runs the job after every earlier job has settled; the promise settles with the job's own outcome. */
  enqueue<T>(job: () => Promise<T>): Promise<T>;
  /** Resolves once no job is waiting or running, including jobs queued while waiting. */
  whenIdle(): Promise<void>;
}

export function createSaveQueue(): SaveQueue {
  let tail: Promise<void> = Promise.resolve();
  return {
    enqueue<T>(job: () => Promise<T>): Promise<T> {
      const run = tail.then(job);
      tail = run.then(
        () => undefined,
        () => undefined,
      );
      return run;
    },
    async whenIdle(): Promise<void> {
      let seen: Promise<void>;
      do {
        seen = tail;
        await seen;
      } while (seen !== tail);
    },
  };
}
