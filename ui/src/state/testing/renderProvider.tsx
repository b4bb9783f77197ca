// Renders the real provider over a fake storage and exposes the latest context value.
import { act, render, waitFor, type RenderResult } from "@testing-library/react";
import { expect } from "vitest";
import type { ReactNode } from "react";
import { useSchedule } from "../context";
import type { ScheduleContextValue } from "../context";
import { ScheduleProvider } from "../ScheduleProvider";
import type { StorageAdapter } from "../storageAdapter";

export interface ProviderHandle extends RenderResult {
  /** The context as of the latest render. */
  state(): ScheduleContextValue;
}

export function renderProvider(storage: StorageAdapter, children?: ReactNode): ProviderHandle {
  let latest: ScheduleContextValue | null = null;
  function Probe() {
    latest = useSchedule();
    return null;
  }
  const result = render(
    <ScheduleProvider storage={storage}>
      <Probe />
      {children}
    </ScheduleProvider>,
  );
  return {
    ...result,
    state() {
      if (latest === null) throw new Error("provider not rendered");
      return latest;
    },
  };
}

/** Renders `view` under the real provider only once the state is ready, as the frame mounts its views. */
export async function renderReadyView(storage: StorageAdapter, view: ReactNode): Promise<ProviderHandle> {
  function WhenReady() {
    return useSchedule().ready ? view : null;
  }
  const handle = renderProvider(storage, <WhenReady />);
  await waitFor(() => expect(handle.state().ready).toBe(true));
  return handle;
}

/** Waits until every save the screen queued has settled and React has applied what followed. */
export async function savesSettled(): Promise<void> {
  await act(async () => {
    await (window as { __dovantaSettle?: () => Promise<void> }).__dovantaSettle?.();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}
