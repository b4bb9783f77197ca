// @vitest-environment jsdom
// The card over both ways of fetching: the shell's HTTP plugin behind a fake page bridge, and the
// browser's own fetch in the preview.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { constants } from "../constants";
import { PagePlatform } from "../platform/testing/PagePlatform";
import { UpdatesCard } from "./UpdatesCard";

type Reply = { status: number; body: string } | { refused: string };
type Call = { command: string; args: Record<string, unknown> };

const DOWNLOAD = "https://quenwick.example/downloads/dovanta/Dovanta-1.2.0.msi";
const doc = (fields: Record<string, unknown>) => ({ status: 200, body: JSON.stringify(fields) });

// Outcomes of one check and the text, or texts, that the card shows after it.
const OUTCOMES: [string, Reply, string[]][] = [
  ["the same version", doc({ latest: "1.1.5", download_url: DOWNLOAD }), ["Dovanta 1.1.5 is up to date."]],
  ["the same version with a leading v", doc({ latest: "v1.1.5", download_url: DOWNLOAD }), ["Dovanta 1.1.5 is up to date."]],
  ["an older version", doc({ latest: "1.0.9", download_url: DOWNLOAD }), ["Dovanta 1.1.5 is up to date."]],
  [
    "a newer version with its date and notes",
    doc({ latest: "1.2.0", released: "2026-04-01", notes: "Prints <b>faster</b>.", download_url: DOWNLOAD }),
    ["Version 1.2.0 (2026-04-01) is available.", "Prints <b>faster</b>."],
  ],
  ["a newer version without a date", doc({ latest: "1.2.0", download_url: DOWNLOAD }), ["Version 1.2.0 is available."]],
  ["a document without download_url", doc({ latest: "1.2.0" }), ["Couldn't check right now."]],
  ["latest given as a number", doc({ latest: 1.2, download_url: DOWNLOAD }), ["Couldn't check right now."]],
  ["a body that is not JSON", { status: 200, body: "<html>maintenance</html>" }, ["Couldn't check right now."]],
  ["status 404", { status: 404, body: JSON.stringify({ latest: "1.2.0", download_url: DOWNLOAD }) }, ["Couldn't check right now."]],
  ["no network", { refused: "Could not resolve host: quenwick.example" }, ["Couldn't check right now."]],
];

const resultTexts = () =>
  Array.from(document.querySelectorAll("#updates > p, #updates > div > p"))
    .slice(1)
    .map((p) => p.textContent);

async function check() {
  fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
  await waitFor(() => expect(screen.getByRole("button", { name: "Check for updates" })).toBeTruthy());
}

afterEach(() => {
  cleanup();
  delete window.__DOVANTA_IPC__;
  delete window.__dovantaUpdateUrl;
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("UpdatesCard in the program", () => {
  let calls: Call[];
  let reply: Reply;

  beforeEach(() => {
    calls = [];
    window.__DOVANTA_IPC__ = {
      invoke(command: string, args: object = {}) {
        calls.push({ command, args: args as Record<string, unknown> });
        if (command !== "plugin:http|fetch") return Promise.resolve(null);
        if ("refused" in reply) return Promise.reject(reply.refused);
        return Promise.resolve({ status: reply.status, statusText: "", headers: [["content-type", "application/json"]], body: reply.body });
      },
    };
  });

  it("shows the version and no result before a check", () => {
    render(<UpdatesCard />, { wrapper: PagePlatform });
    expect(screen.getByText("Version 1.1.5. Dovanta does not check for updates on its own.")).toBeTruthy();
    expect(resultTexts()).toEqual([]);
    expect(calls).toEqual([]);
  });

  it.each(OUTCOMES)("%s", async (_name, answer, texts) => {
    reply = answer;
    render(<UpdatesCard />, { wrapper: PagePlatform });
    await check();
    await waitFor(() => expect(resultTexts()).toEqual(texts));
    expect(calls).toEqual([
      {
        command: "plugin:http|fetch",
        args: { url: constants.updateVersionUrl, method: "GET", headers: [], maxRedirections: 10 },
      },
    ]);
    expect(screen.queryByRole("button", { name: "Download update" }) !== null).toBe(texts[0].endsWith("is available."));
  });

  it("reads Checking… and is disabled while a check runs, and clears the last result", async () => {
    reply = doc({ latest: "1.1.5", download_url: DOWNLOAD });
    render(<UpdatesCard />, { wrapper: PagePlatform });
    await check();
    await waitFor(() => expect(resultTexts()).toEqual(["Dovanta 1.1.5 is up to date."]));

    let answer: ((value: unknown) => void) | undefined;
    const held = vi.fn(() => new Promise((resolve) => (answer = resolve)));
    window.__DOVANTA_IPC__ = { invoke: held };
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    const running = screen.getByRole("button", { name: "Checking…" }) as HTMLButtonElement;
    expect(running.disabled).toBe(true);
    expect(resultTexts()).toEqual([]);
    fireEvent.click(running);

    await waitFor(() => expect(answer).toBeDefined());
    expect(held).toHaveBeenCalledTimes(1);
    await act(async () => answer!({ status: 500, statusText: "", headers: [], body: "" }));
    await waitFor(() => expect(resultTexts()).toEqual(["Couldn't check right now."]));
    expect((screen.getByRole("button", { name: "Check for updates" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("Download update opens the address with the system's browser and says nothing when that fails", async () => {
    reply = doc({ latest: "1.2.0", download_url: DOWNLOAD });
    render(<UpdatesCard />, { wrapper: PagePlatform });
    await check();
    const download = await screen.findByRole("button", { name: "Download update" });
    fireEvent.click(download);
    await waitFor(() => expect(calls.at(-1)).toEqual({ command: "plugin:opener|open_url", args: { url: DOWNLOAD } }));

    const bridge = window.__DOVANTA_IPC__!;
    const opened = vi.fn(() => Promise.reject("Not allowed to open that address."));
    window.__DOVANTA_IPC__ = { invoke: opened };
    fireEvent.click(download);
    await waitFor(() => expect(opened).toHaveBeenCalledTimes(1));
    window.__DOVANTA_IPC__ = bridge;
    expect(resultTexts()).toEqual(["Version 1.2.0 is available."]);
  });

  it("asks the address that a test put in place only while the page is driven by automation", async () => {
    reply = doc({ latest: "1.1.5", download_url: DOWNLOAD });
    window.__dovantaUpdateUrl = "http://127.0.0.1:9/downloads/dovanta/version.json";
    render(<UpdatesCard />, { wrapper: PagePlatform });
    await check();
    await waitFor(() => expect(calls).toHaveLength(1));
    expect(calls[0].args.url).toBe(constants.updateVersionUrl);

    Object.defineProperty(navigator, "webdriver", { value: true, configurable: true });
    try {
      await check();
      await waitFor(() => expect(calls).toHaveLength(2));
      expect(calls[1].args.url).toBe("http://127.0.0.1:9/downloads/dovanta/version.json");
    } finally {
      delete (navigator as { webdriver?: boolean }).webdriver;
    }
  });
});

describe("UpdatesCard in the browser preview", () => {
  it.each(OUTCOMES)("%s", async (_name, answer, texts) => {
    const fetchSpy = vi.fn(async () => {
      if ("refused" in answer) throw new TypeError("Failed to fetch");
      return new Response(answer.body, { status: answer.status });
    });
    vi.stubGlobal("fetch", fetchSpy);
    render(<UpdatesCard />, { wrapper: PagePlatform });
    await check();
    await waitFor(() => expect(resultTexts()).toEqual(texts));
    expect(fetchSpy.mock.calls).toEqual([[constants.updateVersionUrl]]);
  });

  it.each([
    [DOWNLOAD, true],
    ["http://quenwick.example/downloads/", true],
    ["javascript:alert(document.domain)", false],
    ["data:text/html,<script>alert(1)</script>", false],
    ["not an address", false],
  ])("Download update with %j opens a new tab without an opener: %s", async (address, opens) => {
    vi.stubGlobal("fetch", async () => new Response(JSON.stringify({ latest: "2", download_url: address })));
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    render(<UpdatesCard />, { wrapper: PagePlatform });
    await check();
    fireEvent.click(await screen.findByRole("button", { name: "Download update" }));
    await act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
    expect(open.mock.calls).toEqual(opens ? [[address, "_blank", "noopener"]] : []);
  });
});
