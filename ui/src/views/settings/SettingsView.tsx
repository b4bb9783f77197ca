// The Settings screen: the printed sheet's settings, the update check, the backups and the way back into the setup wizard.
import type { ReactNode } from "react";
import { BackupsCard } from "../../backup/BackupsCard";
import type { Settings } from "../../engine/types";
import { useSchedule } from "../../state";
import { UpdatesCard } from "../../update/UpdatesCard";
import "./settings.css";

type TextSetting = "titleFormat" | "subtitle" | "openLabel" | "footerFormat";
type FlagSetting = "footerEnabled" | "showMiniCalendars";

function Field({ label, grow = false, children }: { label: string; grow?: boolean; children: ReactNode }) {
  return (
    <label className={grow ? "field grow" : "field"}>
      {label}
      {children}
    </label>
  );
}

export function SettingsView() {
  const { data, update, setView } = useSchedule();
  const settings = data.settings;

  // Each edit is one queued save of the whole dataset; a refused save stays on screen unreported.
  const change = (mutate: (s: Settings) => void) => {
    update((d) => mutate(d.settings)).catch(() => undefined);
  };

  const textBox = (key: TextSetting) => (
    <input
      type="text"
      value={settings[key]}
      onChange={(e) => {
        const text = e.target.value;
        change((s) => (s[key] = text));
      }}
    />
  );

  const checkBox = (key: FlagSetting) => (
    <input
      type="checkbox"
      checked={settings[key]}
      onChange={(e) => {
        const on = e.target.checked;
        change((s) => (s[key] = on));
      }}
    />
  );

  return (
    <section className="page stack">
      <header className="topbar">
        <h1>Settings and backup</h1>
      </header>
      <section className="card stack">
        <h2>Page</h2>
        <div className="row">
          <Field label="Title format" grow>
            {textBox("titleFormat")}
          </Field>
          <Field label="Subtitle" grow>
            {textBox("subtitle")}
          </Field>
        </div>
        <div className="row">
          <Field label="Open-slot label" grow>
            {textBox("openLabel")}
          </Field>
          <Field label="Paper">
            <select
              value={settings.paper}
              onChange={(e) => {
                const paper = e.target.value;
                change((s) => (s.paper = paper));
              }}
            >
              <option value="letter">Letter</option>
              <option value="legal">Legal</option>
            </select>
          </Field>
          <Field label="Footer">{checkBox("footerEnabled")}</Field>
          <Field label="Show people on the schedule by">
            <select
              value={settings.showPeopleBy === "name" ? "name" : "id"}
              onChange={(e) => {
                const by = e.target.value === "name" ? "name" : "id";
                change((s) => (s.showPeopleBy = by));
              }}
            >
              <option value="name">Name</option>
              <option value="id">ID</option>
            </select>
          </Field>
          <Field label="Show previous/next month calendars on printout">{checkBox("showMiniCalendars")}</Field>
        </div>
        <Field label="Footer text">{textBox("footerFormat")}</Field>
        <p className="help">
          Use <code>{"{Month}"}</code> <code>{"{YYYY}"}</code> in the title and <code>{"{M/D/YYYY}"}</code> in the footer.
          Use <code>{"{shift}"}</code> in the open-slot label. The schedule prints each person by name or by ID.
        </p>
      </section>
      <UpdatesCard />
      <BackupsCard />
      <details className="card settings-advanced">
        <summary>Advanced</summary>
        <button type="button" className="ghost" onClick={() => setView("wizard")}>
          Open setup wizard
        </button>
      </details>
    </section>
  );
}
