// The Settings screen.
export function SettingsView() {
  return null;
}
