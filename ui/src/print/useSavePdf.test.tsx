// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropFocusLikeEngines } from "../fields/focusFixup.testkit";
import { PagePlatform } from "../platform/testing/PagePlatform";
import { SavedPdfNotice } from "./SavedPdfNotice";
import { SavePdfButton } from "./SavePdfButton";
import { BROWSER_PDF_MESSAGE, useSavePdf } from "./useSavePdf";

const shell = vi.hoisted(() => ({
  invoke: vi.fn<(command: string, args?: Record<string, unknown>) => Promise<unknown>>(),
  save: vi.fn<(options: Record<string, unknown>) => Promise<string | null>>(),
  openPath: vi.fn<(path: string) => Promise<void>>(),
  revealItemInDir: vi.fn<(path: string) => Promise<void>>(),
}));
vi.mock("../shell/core", () => ({ invoke: shell.invoke }));
vi.mock("../shell/dialog", () => ({ save: shell.save }));
vi.mock("../shell/opener", () => ({ openPath: shell.openPath, revealItemInDir: shell.revealItemInDir }));

const desktop = window as unknown as { __DOVANTA_IPC__?: unknown };

beforeEach(() => {
  desktop.__DOVANTA_IPC__ = { invoke: () => Promise.resolve(null) };
  shell.invoke.mockReset().mockResolvedValue(null);
  shell.save.mockReset().mockResolvedValue("/home/a/Documents/Dovanta/Schedule-2026-03.pdf");
  shell.openPath.mockReset().mockResolvedValue(undefined);
  shell.revealItemInDir.mockReset().mockResolvedValue(undefined);
});
afterEach(() => {
  delete desktop.__DOVANTA_IPC__;
  cleanup();
  vi.useRealTimers();
});

function flow(month = "2026-03", paper = "letter", dataDir = "/home/a/Documents/Dovanta/") {
  return renderHook(() => useSavePdf(month, paper, dataDir), { wrapper: PagePlatform });
}

async function saveWith(hook: ReturnType<typeof flow>) {
  await act(() => hook.result.current.save());
}

const stateOf = (hook: ReturnType<typeof flow>) => {
  const { busy, saved, error } = hook.result.current;
  return { busy, saved, error };
};

describe("useSavePdf", () => {
  it("asks the save dialog with the proposed path and sends the chosen file with the paper", async () => {
    shell.save.mockResolvedValue("  /tmp/out/March ");
    const hook = flow("2026-03", "legal");
    await saveWith(hook);
    expect(shell.save).toHaveBeenCalledWith({
      title: "Save the calendar as a PDF",
      defaultPath: "/home/a/Documents/Dovanta/Schedule-2026-03.pdf",
      filters: [{ name: "PDF", extensions: ["pdf"] }],
    });
    expect(shell.invoke).toHaveBeenCalledWith("save_schedule_pdf", { path: "/tmp/out/March.pdf", paper: "legal" });
    expect(stateOf(hook)).toEqual({ busy: false, saved: "/tmp/out/March.pdf", error: null });
  });

  it.each([
    ["a dialog cancelled", () => shell.save.mockResolvedValue(null), { busy: false, saved: null, error: null }],
    ["an answer of spaces", () => shell.save.mockResolvedValue("   "), { busy: false, saved: null, error: null }],
    ["a host refusal", () => shell.invoke.mockRejectedValue("Could not use that folder: Permission denied (os error 13)"),
      { busy: false, saved: null, error: "Could not save the PDF." }],
    ["a dialog refusal", () => shell.save.mockRejectedValue("dialog failed"), { busy: false, saved: null, error: "Could not save the PDF." }],
  ])("shows the right outcome for %s", async (_name, arrange, expected) => {
    arrange();
    const hook = flow();
    await saveWith(hook);
    expect(stateOf(hook)).toEqual(expected);
  });

  it("refuses a month that cannot name a file before the dialog opens", async () => {
    const hook = flow("2026-13");
    await saveWith(hook);
    expect(shell.save).not.toHaveBeenCalled();
    expect(stateOf(hook)).toEqual({ busy: false, saved: null, error: "Choose a month before saving a PDF." });
  });

  it("stops with its sentence in the browser preview and never opens the dialog", async () => {
    delete desktop.__DOVANTA_IPC__;
    const hook = flow();
    await saveWith(hook);
    expect(shell.save).not.toHaveBeenCalled();
    expect(shell.invoke).not.toHaveBeenCalled();
    expect(stateOf(hook)).toEqual({ busy: false, saved: null, error: BROWSER_PDF_MESSAGE });
  });

  it("is busy while the host writes, and gives up after 30 000 ms with the time-out sentence", async () => {
    vi.useFakeTimers();
    shell.invoke.mockReturnValue(new Promise(() => {}));
    const hook = flow();
    let running!: Promise<void>;
    act(() => {
      running = hook.result.current.save();
    });
    await act(() => vi.advanceTimersByTimeAsync(29999));
    expect(stateOf(hook)).toEqual({ busy: true, saved: null, error: null });
    await act(() => vi.advanceTimersByTimeAsync(1));
    await act(() => running);
    expect(stateOf(hook)).toEqual({
      busy: false,
      saved: null,
      error: "Saving the PDF took too long. The file was not written.",
    });
  });

  it("opens the saved file or its folder, and a failed open replaces the notice until the next save", async () => {
    const hook = flow();
    await saveWith(hook);
    const path = "/home/a/Documents/Dovanta/Schedule-2026-03.pdf";
    await act(() => hook.result.current.openSaved(false));
    await act(() => hook.result.current.openSaved(true));
    expect(shell.openPath).toHaveBeenCalledWith(path);
    expect(shell.revealItemInDir).toHaveBeenCalledWith(path);
    expect(stateOf(hook)).toEqual({ busy: false, saved: path, error: null });

    shell.openPath.mockRejectedValue("path not allowed");
    await act(() => hook.result.current.openSaved(false));
    expect(stateOf(hook)).toEqual({ busy: false, saved: path, error: "Could not open that file." });

    shell.save.mockResolvedValue(null);
    await saveWith(hook);
    expect(stateOf(hook)).toEqual({ busy: false, saved: null, error: null });
  });

  it("opens nothing before a file was saved", async () => {
    const hook = flow();
    await act(() => hook.result.current.openSaved(false));
    expect(shell.openPath).not.toHaveBeenCalled();
    expect(stateOf(hook)).toEqual({ busy: false, saved: null, error: null });
  });
});

describe("SavedPdfNotice", () => {
  it.each([
    [null, null, null],
    [null, "Could not save the PDF.", "Could not save the PDF."],
    ["C:\\Users\\A\\Documents\\Dovanta\\Schedule-2026-03.pdf", "Could not open that file.", "Could not open that file."],
    ["C:\\Users\\A\\Documents\\Dovanta\\Schedule-2026-03.pdf", null, "Saved Schedule-2026-03.pdf.Open fileOpen folder"],
    ["/home/a/out/March.pdf", null, "Saved March.pdf.Open fileOpen folder"],
  ])("saved %j and error %j show %j", (saved, error, text) => {
    const { container } = render(<SavedPdfNotice saved={saved} error={error} onOpen={() => {}} />);
    const notice = container.querySelector("p");
    expect(notice?.textContent ?? null).toBe(text);
    if (notice) {
      expect(notice.className).toBe(error !== null ? "error-text no-print pdf-saved" : "help no-print pdf-saved");
    }
  });

  it("tells which button was pressed", () => {
    const onOpen = vi.fn();
    render(<SavedPdfNotice saved="/x/a.pdf" error={null} onOpen={onOpen} />);
    fireEvent.click(screen.getByRole("button", { name: "Open file" }));
    fireEvent.click(screen.getByRole("button", { name: "Open folder" }));
    expect(onOpen.mock.calls).toEqual([[false], [true]]);
  });
});

describe("SavePdfButton", () => {
  it.each([
    [false, "Save as PDF", false],
    [true, "Saving PDF…", true],
  ])("busy %s reads %j, disabled %s", (busy, label, disabled) => {
    const save = vi.fn(() => Promise.resolve());
    render(<SavePdfButton pdf={{ busy, saved: null, error: null, save, openSaved: () => Promise.resolve() }} />);
    const button = screen.getByRole("button") as HTMLButtonElement;
    expect([button.textContent, button.disabled]).toEqual([label, disabled]);
    fireEvent.click(button);
    expect(save).toHaveBeenCalledTimes(disabled ? 0 : 1);
  });

  it("pressed from the keyboard has the keyboard again once the save, disabled meanwhile, has ended", async () => {
    const undo = dropFocusLikeEngines();
    try {
      let answer!: (path: string | null) => void;
      shell.save.mockReturnValue(new Promise((resolve) => (answer = resolve)));
      function Screen() {
        return <SavePdfButton pdf={useSavePdf("2026-03", "letter", "/d")} />;
      }
      render(<PagePlatform><Screen /></PagePlatform>);
      const button = screen.getByRole("button");
      button.focus();
      await act(async () => fireEvent.click(button));
      expect(button.textContent).toBe("Saving PDF…");
      expect(document.activeElement).toBe(document.body);
      await act(async () => answer("/d/Schedule-2026-03.pdf"));
      expect(button.textContent).toBe("Save as PDF");
      expect(document.activeElement).toBe(button);
    } finally {
      undo();
    }
  });
});
