import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { withTimeout } from "./withTimeout";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

type Outcome = { ok: true; value: unknown } | { ok: false; reason: unknown } | "pending";

function track<T>(promise: Promise<T>): () => Outcome {
  let outcome: Outcome = "pending";
  promise.then(
    (value) => (outcome = { ok: true, value }),
    (reason: unknown) => (outcome = { ok: false, reason }),
  );
  return () => outcome;
}

describe("withTimeout", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ["resolves before the limit", 999, (d: ReturnType<typeof deferred>) => d.resolve("done"), { ok: true, value: "done" }],
    ["rejects with a bare text before the limit", 10, (d: ReturnType<typeof deferred>) => d.reject("refused"), { ok: false, reason: "refused" }],
  ])("settles like the promise when it %s", async (_name, after, settle, expected) => {
    const inner = deferred<unknown>();
    const outcome = track(withTimeout(inner.promise, 1000, "too slow"));
    await vi.advanceTimersByTimeAsync(after);
    settle(inner);
    await vi.advanceTimersByTimeAsync(0);
    expect(outcome()).toEqual(expected);
    await vi.advanceTimersByTimeAsync(5000);
    expect(outcome()).toEqual(expected);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("fails with an error carrying the message at the limit, not a moment before", async () => {
    const inner = deferred<string>();
    const outcome = track(withTimeout(inner.promise, 30000, "Saving the PDF took too long. The file was not written."));
    await vi.advanceTimersByTimeAsync(29999);
    expect(outcome()).toBe("pending");
    await vi.advanceTimersByTimeAsync(1);
    const failed = outcome();
    expect(failed).not.toBe("pending");
    if (failed === "pending" || failed.ok) throw new Error("expected a failure");
    expect(failed.reason).toBeInstanceOf(Error);
    expect((failed.reason as Error).message).toBe("Saving the PDF took too long. The file was not written.");

    // A late answer changes nothing.
    inner.resolve("late");
    await vi.advanceTimersByTimeAsync(0);
    expect(outcome()).toBe(failed);
  });
});
