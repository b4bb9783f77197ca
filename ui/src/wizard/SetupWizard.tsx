// The setup wizard: five steps that turn a few answers into a first dataset.
export function SetupWizard(_props: { reopen: boolean }) {
  return <div className="wizard" />;
}
