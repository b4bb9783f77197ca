import { describe, expect, it } from "vitest";
import { createSaveQueue } from "./saveQueue";

function deferred() {
  let resolve!: () => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("save queue", () => {
  it("runs jobs one at a time in call order, each settling with its own outcome", async () => {
    const queue = createSaveQueue();
    const log: string[] = [];
    const first = deferred();
    const a = queue.enqueue(async () => {
      log.push("a start");
      await first.promise;
      log.push("a end");
      return "a";
    });
    const b = queue.enqueue(async () => {
      log.push("b");
      throw new Error("b failed");
    });
    const c = queue.enqueue(async () => {
      log.push("c");
      return "c";
    });
    await Promise.resolve();
    expect(log).toEqual(["a start"]);
    first.resolve();
    await expect(a).resolves.toBe("a");
    await expect(b).rejects.toThrow("b failed");
    await expect(c).resolves.toBe("c");
    expect(log).toEqual(["a start", "a end", "b", "c"]);
  });

  it("whenIdle waits for every job, including jobs queued while it waits", async () => {
    const queue = createSaveQueue();
    const first = deferred();
    const second = deferred();
    const done: string[] = [];
    queue.enqueue(() => first.promise.then(() => void done.push("first")));
    let idle = false;
    const waiting = queue.whenIdle().then(() => {
      idle = true;
    });
    queue.enqueue(() => second.promise.then(() => void done.push("second")));
    first.resolve();
    await new Promise((r) => setTimeout(r, 0));
    expect(idle).toBe(false);
    second.reject(new Error("refused"));
    await waiting;
    expect(done).toEqual(["first"]);
    expect(idle).toBe(true);
  });

  it("merges the whole-data saves waiting behind a running job into one run of the newest", async () => {
    const queue = createSaveQueue();
    const log: string[] = [];
    const running = deferred();
    const save = (name: string, outcome?: Promise<void>) => async () => {
      log.push(name);
      await outcome;
    };
    const first = queue.enqueueWhole(save("d1", running.promise));
    const waiting = [queue.enqueueWhole(save("d2")), queue.enqueueWhole(save("d3")), queue.enqueueWhole(save("d4"))];
    await Promise.resolve();
    // The first save started at once and is never taken over.
    expect(log).toEqual(["d1"]);
    running.resolve();
    await Promise.all([first, ...waiting]);
    expect(log).toEqual(["d1", "d4"]);
  });

  it("settles every merged save's promise with the outcome of the one run that took them over", async () => {
    const queue = createSaveQueue();
    const running = deferred();
    const refused = deferred();
    void queue.enqueueWhole(() => running.promise);
    const merged = [queue.enqueueWhole(async () => undefined), queue.enqueueWhole(() => refused.promise)];
    const outcomes = merged.map((p) => p.then(() => "saved", (e: Error) => e.message));
    running.resolve();
    refused.reject(new Error("disk full"));
    expect(await Promise.all(outcomes)).toEqual(["disk full", "disk full"]);
    // The queue goes on: a later save runs on its own.
    await expect(queue.enqueueWhole(async () => undefined)).resolves.toBeUndefined();
  });

  it("keeps the order of other jobs: no save is merged across a job queued between them", async () => {
    const queue = createSaveQueue();
    const log: string[] = [];
    const running = deferred();
    const job = (name: string) => async () => void log.push(name);
    void queue.enqueueWhole(() => running.promise.then(() => void log.push("d1")));
    const all = [
      queue.enqueueWhole(job("d2")),
      queue.enqueueWhole(job("d3")),
      queue.enqueue(job("month")),
      queue.enqueueWhole(job("d4")),
      queue.enqueueWhole(job("d5")),
      queue.enqueue(job("replace all")),
      queue.enqueueWhole(job("d6")),
    ];
    running.resolve();
    await Promise.all(all);
    expect(log).toEqual(["d1", "d3", "month", "d5", "replace all", "d6"]);
  });

  it("runs saves queued to an idle queue one per call, in order, each with its own outcome", async () => {
    const queue = createSaveQueue();
    const log: string[] = [];
    for (const name of ["a", "b", "c"]) {
      await queue.enqueueWhole(async () => void log.push(name));
    }
    await expect(queue.enqueueWhole(async () => Promise.reject(new Error("refused")))).rejects.toThrow("refused");
    expect(log).toEqual(["a", "b", "c"]);
  });

  it("whenIdle waits for merged saves and for saves queued while the last one runs", async () => {
    const queue = createSaveQueue();
    const gates = [deferred(), deferred()];
    const done: string[] = [];
    void queue.enqueueWhole(() => gates[0].promise.then(() => void done.push("first")));
    void queue.enqueueWhole(async () => void done.push("skipped"));
    void queue.enqueueWhole(async () => {
      done.push("newest");
      void queue.enqueueWhole(async () => void done.push("queued while running"));
      await gates[1].promise;
    });
    let idle = false;
    const waiting = queue.whenIdle().then(() => (idle = true));
    gates[0].resolve();
    await new Promise((r) => setTimeout(r, 0));
    expect(idle).toBe(false);
    gates[1].resolve();
    await waiting;
    expect(done).toEqual(["first", "newest", "queued while running"]);
  });

  it("whenIdle on an empty queue resolves", async () => {
    await expect(createSaveQueue().whenIdle()).resolves.toBeUndefined();
  });
});
