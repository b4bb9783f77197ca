// The page clients of the shell against a fake page bridge: what each sends, and how the
// bridge's answers come back.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { invoke, NO_BRIDGE } from "./core";
import { ask, confirm, message, open, save } from "./dialog";
import { openPath, openUrl, revealItemInDir } from "./opener";
import { fetch as hostFetch } from "./http";

type Call = { command: string; args: unknown };

let calls: Call[];
let answer: (call: Call) => Promise<unknown>;

beforeEach(() => {
  calls = [];
  answer = () => Promise.resolve(null);
  (globalThis as { window?: unknown }).window = {
    __DOVANTA_IPC__: {
      invoke(command: string, args?: object) {
        const call = { command, args };
        calls.push(call);
        return answer(call);
      },
    },
  };
});

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe("invoke", () => {
  it("rejects with a plain text when there is no bridge", async () => {
    delete (globalThis as { window?: unknown }).window;
    await expect(invoke("init_app")).rejects.toBe(NO_BRIDGE);
  });

  it("sends the command with its arguments, {} when none, and passes the answer through", async () => {
    answer = () => Promise.resolve({ dataDir: "/home/a/Documents/Dovanta" });
    await expect(invoke("init_app")).resolves.toEqual({ dataDir: "/home/a/Documents/Dovanta" });
    await invoke("save_month_cmd", { saved: { month: "2026-03" } });
    expect(calls).toEqual([
      { command: "init_app", args: {} },
      { command: "save_month_cmd", args: { saved: { month: "2026-03" } } },
    ]);
  });

  it("passes a rejection text through unchanged", async () => {
    answer = () => Promise.reject("Restore the schedule before saving.");
    await expect(invoke("save_dataset_cmd", {})).rejects.toBe("Restore the schedule before saving.");
  });
});

describe("dialog", () => {
  it.each([
    ["Ok", true],
    ["Cancel", false],
    ["Yes", false],
    [null, false],
  ])("confirm answers %s as %s", async (reply, expected) => {
    answer = () => Promise.resolve(reply);
    await expect(confirm("Delete the rotation?")).resolves.toBe(expected);
    expect(calls).toEqual([
      { command: "plugin:dialog|message", args: { message: "Delete the rotation?", buttons: "OkCancel" } },
    ]);
  });

  it.each([
    ["Yes", true],
    ["No", false],
    ["Ok", false],
  ])("ask answers %s as %s", async (reply, expected) => {
    answer = () => Promise.resolve(reply);
    await expect(ask("Go on?", { title: "Dovanta", kind: "warning" })).resolves.toBe(expected);
    expect(calls[0].args).toEqual({ message: "Go on?", title: "Dovanta", kind: "warning", buttons: "YesNo" });
  });

  it("message takes a title as text or options and sends no buttons", async () => {
    await message("Saved.", "Backups");
    await message("Saved.");
    expect(calls.map((c) => c.args)).toEqual([{ message: "Saved.", title: "Backups" }, { message: "Saved." }]);
  });

  it("open and save send their options and hand back the chosen path or null", async () => {
    answer = (call) => Promise.resolve(call.command === "plugin:dialog|open" ? "/home/a/backup.sqlite" : null);
    const filters = [{ name: "Schedule backup", extensions: ["sqlite"] }];
    await expect(open({ title: "Choose a backup", filters })).resolves.toBe("/home/a/backup.sqlite");
    await expect(save({ defaultPath: "March 2026.pdf" })).resolves.toBeNull();
    expect(calls).toEqual([
      { command: "plugin:dialog|open", args: { title: "Choose a backup", filters } },
      { command: "plugin:dialog|save", args: { defaultPath: "March 2026.pdf" } },
    ]);
  });
});

describe("opener", () => {
  it("sends the address or paths and resolves to nothing", async () => {
    answer = () => Promise.resolve(null);
    await expect(openUrl("https://quenwick.example/download")).resolves.toBeUndefined();
    await openPath("/home/a/Documents/Dovanta/March.pdf");
    await revealItemInDir("/home/a/Documents/Dovanta/March.pdf");
    await revealItemInDir(["/a.pdf", "/b.pdf"]);
    expect(calls).toEqual([
      { command: "plugin:opener|open_url", args: { url: "https://quenwick.example/download" } },
      { command: "plugin:opener|open_path", args: { path: "/home/a/Documents/Dovanta/March.pdf" } },
      { command: "plugin:opener|reveal_item_in_dir", args: { paths: ["/home/a/Documents/Dovanta/March.pdf"] } },
      { command: "plugin:opener|reveal_item_in_dir", args: { paths: ["/a.pdf", "/b.pdf"] } },
    ]);
  });

  it("passes the opener's refusal through", async () => {
    answer = () => Promise.reject("This URL is not allowed.");
    await expect(openUrl("file:///etc/passwd")).rejects.toBe("This URL is not allowed.");
  });
});

describe("http fetch", () => {
  it("sends a GET with header pairs and answers with a Response", async () => {
    answer = () =>
      Promise.resolve({
        status: 200,
        statusText: "OK",
        headers: [["content-type", "application/json"]],
        body: '{"version":"1.2.0"}',
      });
    const url = new URL("https://quenwick.example/downloads/dovanta/version.json");
    const response = await hostFetch(url, { method: "GET", maxRedirections: 10, headers: { Accept: "application/json" } });
    expect(calls).toEqual([
      {
        command: "plugin:http|fetch",
        args: { url: url.href, method: "GET", headers: [["accept", "application/json"]], maxRedirections: 10 },
      },
    ]);
    expect(response.ok).toBe(true);
    expect(response.headers.get("Content-Type")).toBe("application/json");
    await expect(response.json()).resolves.toEqual({ version: "1.2.0" });
  });

  it.each([
    [404, "Not Found", "missing", false, "missing"],
    [204, "No Content", "ignored", true, ""],
    [304, "Not Modified", "", true, ""],
  ])("status %i keeps its meaning", async (status, statusText, body, empty, text) => {
    answer = () => Promise.resolve({ status, statusText, headers: [], body });
    const response = await hostFetch("https://quenwick.example/x");
    expect(response.status).toBe(status);
    expect(response.statusText).toBe(statusText);
    expect(response.ok).toBe(status >= 200 && status < 300);
    expect(response.body === null).toBe(empty);
    await expect(response.text()).resolves.toBe(text);
  });

  it("rejects with the plugin's text, and with an abort when the signal fired meanwhile", async () => {
    answer = () => Promise.reject("This URL is not allowed.");
    await expect(hostFetch("http://quenwick.example/")).rejects.toBe("This URL is not allowed.");

    const controller = new AbortController();
    answer = () => {
      controller.abort();
      return Promise.resolve({ status: 200, statusText: "OK", headers: [], body: "late" });
    };
    await expect(hostFetch("https://quenwick.example/", { signal: controller.signal })).rejects.toMatchObject({
      name: "AbortError",
    });
  });
});
