// The assignment row's rotation menu: a button that opens and closes a list box of rotation options.
import { useRef, useState } from "react";
import type { RotationOption } from "../../edits/assignmentRules";

interface RotationMenuProps {
  options: RotationOption[];
  current: RotationOption | undefined;
  onChoose(option: RotationOption): void;
}

export function RotationMenu({ options, current, onChoose }: RotationMenuProps) {
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const label = current?.label ?? "";
  return (
    <div className="rotation-menu">
      <button
        ref={trigger}
        type="button"
        className="ghost"
        aria-label={`Rotation: ${label}`}
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        {label}
      </button>
      {open && (
        <div className="rotation-menu-list" role="listbox" aria-label="Rotation">
          {options.map((option) => {
            const chosen = option.key === current?.key;
            return (
              <button
                key={option.key}
                type="button"
                role="option"
                aria-selected={chosen}
                className={chosen ? "chosen" : undefined}
                onClick={() => {
                  onChoose(option);
                  setOpen(false);
                  // The list goes; the keyboard stays on the menu, which now shows the choice.
                  trigger.current?.focus();
                }}
              >
                {option.label}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
