// The page's client for the shell's HTTP plugin: a GET through the host, answered as a Response.
import { invoke } from "./core";

export interface ClientOptions {
  maxRedirections?: number;
}

interface FetchReply {
  status: number;
  statusText: string;
  headers: [string, string][];
  body: string;
}

// Statuses whose response may not carry a body.
const NULL_BODY_STATUS = new Set([101, 103, 204, 205, 304]);

function headerPairs(headers: HeadersInit | undefined): [string, string][] {
  return headers === undefined ? [] : [...new Headers(headers).entries()];
}

/**
 * Fetches `input` through the host (GET only). Rejects with the shell's text when the address
 * is outside the HTTP scope or the transfer fails; any HTTP status resolves.
 */
export async function fetch(input: string | URL, init: RequestInit & ClientOptions = {}): Promise<Response> {
  const args: Record<string, unknown> = {
    url: String(input),
    method: init.method ?? "GET",
    headers: headerPairs(init.headers),
  };
  if (init.maxRedirections !== undefined) args.maxRedirections = init.maxRedirections;
  const reply = await invoke<FetchReply>("plugin:http|fetch", args);
  init.signal?.throwIfAborted();
  const body = NULL_BODY_STATUS.has(reply.status) ? null : reply.body;
  return new Response(body, { status: reply.status, statusText: reply.statusText, headers: reply.headers });
}
