// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { PlatformContext } from "../platform/PlatformContext";
import type { PlatformPort } from "../platform/PlatformPort";
import { DateField } from "./DateField";
import { dateFormOf, dateHint, dateText } from "./dateText";
import { notADate } from "./TypedDateField";

// The page's own date form, so that the tests hold in any locale they run in.
const form = dateFormOf();
const hint = dateHint(form);
const shown = (date: string) => dateText(date, form);
const digits = (date: string) => shown(date).replace(/\D/g, "");

/** A date field of a screen: the stored text in its state, every text handed to onText noted. */
function Screen({ mode, first = "", emptyText }: { mode: PlatformPort["mode"]; first?: string; emptyText?: string }) {
  const [value, setValue] = useState(first);
  const [handed, setHanded] = useState<string[]>([]);
  return (
    <PlatformContext.Provider value={{ mode } as PlatformPort}>
      <DateField
        label="Starts"
        value={value}
        emptyText={emptyText}
        onText={(text) => {
          setValue(text);
          setHanded((list) => [...list, text]);
        }}
      />
      <output data-testid="handed">{handed.join(",")}</output>
      <button type="button" onClick={() => setValue("2027-01-05")}>
        Set elsewhere
      </button>
    </PlatformContext.Provider>
  );
}

const box = () => screen.getByLabelText("Starts") as HTMLInputElement;
const handed = () => screen.getByTestId("handed").textContent;
const type = (text: string) => fireEvent.change(box(), { target: { value: text } });
const message = () => document.querySelector(".field .error-text")?.textContent ?? null;

afterEach(cleanup);

describe("DateField in the program's window", () => {
  it("is a text box that stores a date typed as digits at once and shows it in the date form once left", () => {
    render(<Screen mode="desktop" />);
    expect(box().type).toBe("text");
    fireEvent.focus(box());
    expect(box().placeholder).toBe(hint);
    type(digits("2026-12-28").slice(0, 7));
    expect(handed()).toBe("");
    type(digits("2026-12-28"));
    expect(handed()).toBe("2026-12-28");
    expect(box().value).toBe(digits("2026-12-28"));
    fireEvent.blur(box());
    expect(box().value).toBe(shown("2026-12-28"));
    expect(message()).toBeNull();
  });

  it("left with a text that is no date, says so, shows the stored date again and stores nothing", () => {
    render(<Screen mode="desktop" first="2026-03-02" />);
    fireEvent.focus(box());
    type("02/30/2027");
    fireEvent.blur(box());
    expect(message()).toBe(notADate("02/30/2027", hint));
    expect(notADate("02/30/2027", "MM/DD/YYYY")).toBe("“02/30/2027” is not a date: type MM/DD/YYYY.");
    expect(box().value).toBe(shown("2026-03-02"));
    expect(box().getAttribute("aria-invalid")).toBe("true");
    expect(document.getElementById(box().getAttribute("aria-describedby")!)?.textContent).toBe(message());
    expect(handed()).toBe("");
    // The next change takes the message away.
    type("0");
    expect(message()).toBeNull();
    expect(box().getAttribute("aria-invalid")).toBeNull();
  });

  it("stores an emptied box as empty, and at rest shows nothing or what an empty date means", () => {
    render(<Screen mode="desktop" first="2026-03-02" emptyText="No end" />);
    fireEvent.focus(box());
    type("");
    expect(handed()).toBe("");
    fireEvent.blur(box());
    expect([box().value, box().placeholder, message()]).toEqual(["", "No end", null]);
    cleanup();
    render(<Screen mode="desktop" />);
    expect(box().placeholder).toBe("");
  });

  it("follows a date stored elsewhere while it is typed in, and takes a date chosen in the calendar", () => {
    render(<Screen mode="desktop" />);
    fireEvent.focus(box());
    type("12/2");
    fireEvent.click(screen.getByRole("button", { name: "Set elsewhere" }));
    expect(box().value).toBe(shown("2027-01-05"));
    const calendar = document.querySelector<HTMLInputElement>(".date-calendar")!;
    expect([calendar.type, calendar.tabIndex, calendar.getAttribute("aria-hidden")]).toEqual(["date", -1, "true"]);
    fireEvent.change(calendar, { target: { value: "2027-02-14" } });
    expect(handed()).toBe("2027-02-14");
    expect(box().value).toBe(shown("2027-02-14"));
    const pick = screen.getByRole("button", { name: "Choose a date" });
    expect(pick.tabIndex).toBe(-1);
  });
});

describe("DateField in the browser preview", () => {
  it("is the engine's date box, handing on its value as it is", () => {
    render(<Screen mode="browser" />);
    expect(box().type).toBe("date");
    type("2026-12-28");
    expect(handed()).toBe("2026-12-28");
  });
});
