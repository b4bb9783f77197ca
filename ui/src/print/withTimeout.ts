// A time limit on a promise: the result fails with `message` unless the promise settles first.

export const PDF_SAVE_TIMEOUT_MS = 30000;

export const PDF_TIMEOUT_MESSAGE = "Saving the PDF took too long. The file was not written.";

export function withTimeout<T>(promise: Promise<T>, ms: number, message: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(message)), ms);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (reason: unknown) => {
        clearTimeout(timer);
        reject(reason);
      },
    );
  });
}
