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

  it("whenIdle on an empty queue resolves", async () => {
    await expect(createSaveQueue().whenIdle()).resolves.toBeUndefined();
  });
});
