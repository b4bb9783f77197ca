// One group of the shift list, in print order.
import type { Shift } from "../../engine/types";
import { byPrintOrder } from "../../edits/shiftRules";
import { ShiftRow } from "./ShiftRow";

export interface ShiftGroupProps {
  shifts: readonly Shift[];
  selectedId: number | null;
  onSelect: (id: number) => void;
  showHeading: boolean;
  heading: string;
}

// The shifts of one group in print order, with an optional sub-heading.
export function ShiftGroup({ shifts, selectedId, onSelect, showHeading, heading }: ShiftGroupProps) {
  const ordered = byPrintOrder(shifts);
  return (
    <div className="shift-group">
      {showHeading && <h3>{heading}</h3>}
      <div className="shift-list">
        {ordered.map((shift, index) => (
          <ShiftRow
            key={shift.id}
            shift={shift}
            selected={shift.id === selectedId}
            onSelect={onSelect}
            canUp={index > 0}
            canDown={index < ordered.length - 1}
          />
        ))}
      </div>
    </div>
  );
}
