/** The text of a failed backup operation: the host's plain text, or the message of an error of the page. */
export function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}
