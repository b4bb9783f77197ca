// The Settings screen: the printed sheet's settings, the update check, the backups and the way back into the setup wizard.
import { BackupsCard } from "../../backup/BackupsCard";
import type { Settings } from "../../engine/types";
import { CheckField, ChoiceField, InputField, SHOW_PEOPLE_BY_CHOICES, type FieldSize } from "../../fields";
import { useSchedule, useWrite } from "../../state";
import { UpdatesCard } from "../../update/UpdatesCard";
import "./settings.css";

type TextSetting = "titleFormat" | "subtitle" | "openLabel" | "footerFormat";
type FlagSetting = "footerEnabled" | "showMiniCalendars";

const PAPER_CHOICES = [
  { value: "letter", label: "Letter" },
  { value: "legal", label: "Legal" },
];

export function SettingsView() {
  const { data, setView } = useSchedule();
  const write = useWrite();
  const settings = data.settings;

  // Each edit is one queued save of the whole dataset.
  const change = (mutate: (s: Settings) => void) => write((d) => mutate(d.settings));

  const textField = (label: string, key: TextSetting, size?: FieldSize) => (
    <InputField label={label} size={size} type="text" value={settings[key]} onText={(text) => change((s) => (s[key] = text))} />
  );

  const checkField = (label: string, key: FlagSetting) => (
    <CheckField label={label} checked={settings[key]} onCheck={(on) => change((s) => (s[key] = on))} />
  );

  return (
    <section className="page stack">
      <header className="topbar">
        <h1>Settings and backup</h1>
      </header>
      <section className="card stack">
        <h2>Page</h2>
        <div className="row">
          {textField("Title format", "titleFormat", "grow")}
          {textField("Subtitle", "subtitle", "grow")}
        </div>
        <div className="row">
          {textField("Open-slot label", "openLabel", "grow")}
          <ChoiceField label="Paper" value={settings.paper} choices={PAPER_CHOICES} onChoose={(paper) => change((s) => (s.paper = paper))} />
          {checkField("Footer", "footerEnabled")}
          <ChoiceField
            label="Show people on the schedule by"
            value={settings.showPeopleBy === "name" ? "name" : "id"}
            choices={SHOW_PEOPLE_BY_CHOICES}
            onChoose={(by) => change((s) => (s.showPeopleBy = by))}
          />
          {checkField("Show previous/next month calendars on printout", "showMiniCalendars")}
        </div>
        {textField("Footer text", "footerFormat")}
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
