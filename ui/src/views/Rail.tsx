// The navigation rail of the main layout.
import { memo } from "react";
import { constants, dataFolderText } from "../constants";
import type { BuiltMonth } from "../engine/types";
import { NAV_ITEMS } from "./nav";

/** The rail badge of an item for the shown month: its count and class, or null when none shows. */
function badgeOf(id: string, shown: BuiltMonth | null): { count: number; className: string } | null {
  if (!shown) return null;
  if (id === "gaps" && shown.gaps.length > 0) return { count: shown.gaps.length, className: "badge" };
  if (id === "review" && shown.flags.length > 0) return { count: shown.flags.length, className: "badge quiet" };
  return null;
}

// Drawn again only when the view or the shown month changes, not on every edit of the dataset.
export const Rail = memo(function Rail({ view, shown, onSelect }: { view: string; shown: BuiltMonth | null; onSelect(id: string): void }) {
  return (
    <nav className="rail">
      <p className="brand">
        {constants.appName}
        <small>Offline</small>
      </p>
      {NAV_ITEMS.map((item) => {
        const badge = badgeOf(item.id, shown);
        return (
          <button
            key={item.id}
            type="button"
            className={item.id === view ? "nav active" : "nav"}
            onClick={() => onSelect(item.id)}
          >
            <span>{item.label}</span>
            {badge && <span className={badge.className}>{badge.count}</span>}
          </button>
        );
      })}
      <div className="spacer" />
      <p className="fine">{dataFolderText}</p>
    </nav>
  );
});
