// Benchmark page: the real application state (browser-preview storage) with the month view and one
// text field that writes through `update`, next to a bare baseline that serialises the dataset and
// builds the same grid markup by innerHTML. The driver measures each until the next paint.
import { createRoot } from "react-dom/client";
import { useEffect } from "react";
import "../../ui/src/styles.css";
import type { BuiltMonth, Dataset } from "../../ui/src/engine/types";
import { ScheduleProvider, useSchedule } from "../../ui/src/state";
import { MonthView } from "../../ui/src/views/MonthView";

declare global {
  interface Window {
    __bench: {
      ready: boolean;
      typeText(text: string): Promise<number>;
      baseline(): Promise<number>;
    };
  }
}

const afterPaint = () => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));

const latest: { data: Dataset | null; shown: BuiltMonth | null } = { data: null, shown: null };

function escape(text: string): string {
  return text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]!);
}

/** The month grid's markup, built as one string. */
function gridMarkup(built: BuiltMonth, firstWeekday: number): string {
  let html = '<div class="month-grid">';
  for (let i = 0; i < firstWeekday; i++) html += '<div class="month-empty"></div>';
  for (const day of built.days) {
    html += `<button type="button" class="month-cell"><span class="num">${Number(day.date.slice(-2))}</span>`;
    for (const line of day.lines) html += `<span class="line ${line.align}${line.bold ? " bold" : ""}">${escape(line.text)}</span>`;
    html += "</button>";
  }
  let count = firstWeekday + built.days.length;
  while (count++ % 7 !== 0) html += '<div class="month-empty"></div>';
  return html + "</div>";
}

function Driver() {
  const { ready, update, data, shown } = useSchedule();
  latest.data = data;
  latest.shown = shown;
  useEffect(() => {
    if (!ready) return;
    window.__bench = {
      ready: true,
      async typeText(text) {
        const input = document.getElementById("subtitle") as HTMLInputElement;
        const start = performance.now();
        update((draft) => {
          draft.settings.subtitle = text;
        }).catch(() => undefined);
        input.value = text;
        await afterPaint();
        return performance.now() - start;
      },
      async baseline() {
        const start = performance.now();
        const text = JSON.stringify(latest.data);
        const shownMonth = latest.shown!;
        const first = shownMonth.days[0].weekday;
        document.getElementById("baseline")!.innerHTML = gridMarkup(shownMonth, first) + `<!--${text.length}-->`;
        await afterPaint();
        return performance.now() - start;
      },
    };
  }, [ready, update]);
  return <input id="subtitle" aria-label="Subtitle" defaultValue="" />;
}

createRoot(document.getElementById("root")!).render(
  <ScheduleProvider>
    <Driver />
    <MonthView onEditDay={() => undefined} />
  </ScheduleProvider>,
);
