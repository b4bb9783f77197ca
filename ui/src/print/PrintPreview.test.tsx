// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { emptyDataset } from "../engine";
import { PagePlatform } from "../platform/testing/PagePlatform";
import { useSchedule } from "../state";
import { FakeStorage } from "../state/testing/fakeStorage";
import { renderProvider } from "../state/testing/renderProvider";
import { PrintPreview } from "./PrintPreview";
import { useSavePdf } from "./useSavePdf";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function Preview() {
  const { shown, month, data, dataDir } = useSchedule();
  const pdf = useSavePdf(shown?.month ?? month, data.settings.paper, dataDir);
  return <PrintPreview pdf={pdf} />;
}

async function preview(paper: string, edit: (data: ReturnType<typeof emptyDataset>) => void = () => {}) {
  const data = emptyDataset();
  data.settings.wizardDone = true;
  data.settings.paper = paper;
  edit(data);
  window.history.replaceState(null, "", "/#/print/2026-03");
  const handle = renderProvider(new FakeStorage(data), <PagePlatform><Preview /></PagePlatform>);
  await waitFor(() => expect(handle.state().ready).toBe(true));
  return handle;
}

describe("PrintPreview", () => {
  it.each(["letter", "legal"])("shows the %s sheet under its bar with the page rule and the help", async (paper) => {
    const { container } = await preview(paper);
    const frame = container.querySelector(".preview-frame")!;
    expect(Array.from(frame.children).map((c) => `${c.tagName}.${c.className}`)).toEqual([
      "STYLE.", "DIV.preview-bar no-print", "P.help no-print", "DIV.sheet-wrap",
    ]);
    expect(frame.querySelector("style")!.textContent).toBe(`@page { size: ${paper} portrait; margin: 0.2in; }`);
    expect(frame.querySelector("p.help")!.textContent).toBe(
      `One ${paper} page. Print sends it to the printer. Save as PDF writes Schedule-2026-03.pdf into Documents/Dovanta.`,
    );
    const help = frame.querySelector("p.help") as HTMLElement;
    expect([help.style.maxWidth, help.style.margin]).toEqual(["8.5in", "0px auto 8px"]);
    expect(frame.querySelector(".sheet-wrap > article.print-sheet")!.getAttribute("aria-label")).toBe("March 2026 print layout");
    expect(frame.querySelector(".preview-bar h1")!.textContent).toBe("Print preview");
  });

  it("moves the footer's date on when the day changes while the preview stays open", async () => {
    vi.useFakeTimers({ toFake: ["Date", "setInterval", "clearInterval"] });
    vi.setSystemTime(new Date(2026, 2, 5, 23, 59, 30));
    const { container } = await preview("letter", (data) => {
      data.settings.footerEnabled = true;
      data.settings.footerFormat = "Printed on {M/D/YYYY}";
    });
    const footer = () => container.querySelector(".sheet-wrap .print-foot")!.textContent;
    expect(footer()).toBe("Printed on 3/5/2026");
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(footer()).toBe("Printed on 3/6/2026");
  });

  it("prints, goes back and explains Save as PDF in the browser preview", async () => {
    const print = vi.spyOn(window, "print").mockImplementation(() => {});
    const { state, container } = await preview("letter");
    fireEvent.click(screen.getByRole("button", { name: "Print" }));
    expect(print).toHaveBeenCalledOnce();
    fireEvent.click(screen.getByRole("button", { name: "Save as PDF" }));
    await waitFor(() =>
      expect(container.querySelector(".pdf-saved")!.textContent).toBe("Save as PDF writes the file from the installed desktop app."),
    );
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(state().view).toBe("month");
  });
});
