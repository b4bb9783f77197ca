// A labelled control in the screens' "field" layout: the label text above its box.
import type { ReactNode } from "react";

/** "grow" takes the row's spare width; "short" is the narrow box of times and lengths. */
export type FieldSize = "grow" | "short";

export interface FieldFrame {
  label: ReactNode;
  size?: FieldSize;
}

/**
 * The label wraps its control; with htmlFor the label stands beside the control instead and names it by
 * its id (the day editor, whose ids are its own).
 */
export function Field({ label, size, htmlFor, children }: FieldFrame & { htmlFor?: string; children: ReactNode }) {
  const className = size ? `field ${size}` : "field";
  if (htmlFor !== undefined) {
    return (
      <div className={className}>
        <label htmlFor={htmlFor}>{label}</label>
        {children}
      </div>
    );
  }
  return (
    <label className={className}>
      {label}
      {children}
    </label>
  );
}
