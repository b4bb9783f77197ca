// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { dropFocusLikeEngines } from "./focusFixup.testkit";
import { useKeepFocus } from "./useKeepFocus";

type Way = "disabled while busy" | "inert while busy" | "disabled after";

/** A button whose work runs until `finish` is called, disabling it or making its part inert meanwhile, or disabling it for good. */
function Harness({ way, finish }: { way: Way; finish: { current: () => void } }) {
  const keep = useKeepFocus();
  const [busy, setBusy] = useState(false);
  const [done, setDone] = useState(false);
  const next = useRef<HTMLInputElement>(null);
  const work = () =>
    new Promise<void>((resolve) => {
      setBusy(true);
      finish.current = () => {
        setBusy(false);
        setDone(true);
        resolve();
      };
    });
  const disabled = way === "disabled while busy" ? busy : way === "disabled after" ? done : false;
  return (
    <>
      <div inert={way === "inert while busy" && busy}>
        <button type="button" disabled={disabled} onClick={(event) => void keep(event, work, () => next.current)}>
          Work
        </button>
      </div>
      <input ref={next} aria-label="Next" />
      <input aria-label="Elsewhere" />
    </>
  );
}

let undo: () => void;
beforeEach(() => {
  undo = dropFocusLikeEngines();
});
afterEach(() => {
  undo();
  cleanup();
});

async function press(way: Way, { focused = true, meanwhile = () => {} } = {}) {
  const finish = { current: () => {} };
  render(<Harness way={way} finish={finish} />);
  const button = screen.getByRole("button", { name: "Work" });
  if (focused) button.focus();
  await act(async () => fireEvent.click(button));
  meanwhile();
  await act(async () => finish.current());
  return { after: document.activeElement };
}

describe("useKeepFocus", () => {
  it.each([
    ["disabled while busy", "button", "Work"],
    ["inert while busy", "button", "Work"],
    ["disabled after", "textbox", "Next"],
  ] as const)("a control %s that had the keyboard hands it to the %s %s once its work has ended", async (way, role, name) => {
    const { after } = await press(way);
    expect(after).toBe(screen.getByRole(role, { name }));
  });

  it("leaves the keyboard where the planner moved it meanwhile", async () => {
    const { after } = await press("disabled while busy", { meanwhile: () => screen.getByRole("textbox", { name: "Elsewhere" }).focus() });
    expect(after).toBe(screen.getByRole("textbox", { name: "Elsewhere" }));
  });

  it("gives nothing the keyboard when the control did not have it", async () => {
    const { after } = await press("disabled while busy", { focused: false });
    expect(after).toBe(document.body);
  });
});
