// The chooser that a new rotation starts from: a preset or a blank week.
import { rotationPresets, type RotationPreset } from "../../engine";

export interface RotationChooserProps {
  onPick: (preset: RotationPreset | null) => void;
  onCancel: () => void;
}

// The choice a new rotation starts from: one of the presets, or a blank week.
export function RotationChooser({ onPick, onCancel }: RotationChooserProps) {
  return (
    <div className="chooser stack" role="group" aria-label="Start from a preset">
      <div className="title">Start from a preset</div>
      {rotationPresets.map((preset) => (
        <button key={preset.id} type="button" className="ghost choice" onClick={() => onPick(preset)}>
          <strong>{preset.name}</strong>
          <span className="help">{preset.blurb}</span>
        </button>
      ))}
      <button type="button" className="ghost choice" onClick={() => onPick(null)}>
        <strong>Blank</strong>
        <span className="help">An empty week you fill in yourself.</span>
      </button>
      <div>
        <button type="button" className="ghost" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
