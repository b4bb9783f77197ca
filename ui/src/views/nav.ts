// The items of the navigation rail, in order.
export interface NavItem {
  id: string;
  label: string;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { id: "month", label: "Month" },
  { id: "gaps", label: "Gaps" },
  { id: "review", label: "Review" },
  { id: "people", label: "People" },
  { id: "shifts", label: "Shifts" },
  { id: "timeoff", label: "Time off" },
  { id: "events", label: "Events" },
  { id: "settings", label: "Settings" },
];
