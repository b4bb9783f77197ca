// The route kept in the page address: "#/" + view id, or "#/print/" + month.

export const VIEW_IDS = [
  "month",
  "gaps",
  "review",
  "people",
  "shifts",
  "timeoff",
  "events",
  "settings",
  "print",
  "wizard",
] as const;

export type ViewId = (typeof VIEW_IDS)[number];

export interface Route {
  view: string;
  month?: string;
}

const PRINT_MONTH = /^\d{4}-(0[1-9]|1[0-2])$/;

/** Reads a route from a hash text (the window's hash by default). */
export function parseRouteHash(hash?: string): Route {
  if (hash === undefined) {
    if (typeof window === "undefined") return { view: "month" };
    hash = window.location.hash;
  }
  let rest = hash.startsWith("#") ? hash.slice(1) : hash;
  if (rest.startsWith("/")) rest = rest.slice(1);
  const slash = rest.indexOf("/");
  const first = slash < 0 ? rest : rest.slice(0, slash);
  const second = slash < 0 ? "" : rest.slice(slash + 1).split("/")[0];
  if (first === "print" && PRINT_MONTH.test(second)) return { view: "print", month: second };
  if ((VIEW_IDS as readonly string[]).includes(first)) return { view: first };
  return { view: "month" };
}

/** The hash that stands for a view and month. */
export function routeHash(view: string, month: string): string {
  return view === "print" ? `#/print/${month}` : `#/${view}`;
}
