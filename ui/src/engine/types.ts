// Record types shared by the whole page: the dataset, its settings, built months and saved months.

export type Employment = "full" | "part";

export interface Person {
  id: number;
  badge: string;
  name: string | null;
  employment: Employment;
  active: boolean;
  notes: string | null;
}

export interface Shift {
  id: number;
  code: string;
  label: string | null;
  startTime: string | null;
  endTime: string | null;
  printOrder: number;
  active: boolean;
}

export interface Rotation {
  id: number;
  name: string;
  cycleLengthDays: number;
  pattern: string;
  anchorDate: string;
}

export interface Assignment {
  id: number;
  personId: number;
  rotationId: number;
  shiftId: number;
  phase: number;
  crewLabel: string | null;
  effectiveFrom: string;
  effectiveTo: string | null;
}

export type WeekdayRuleKind = "always_works" | "always_off";

export interface WeekdayRule {
  id: number;
  personId: number;
  weekday: number;
  kind: WeekdayRuleKind;
  shiftId: number | null;
  effectiveFrom: string;
  effectiveTo: string | null;
}

export interface TimeOffType {
  id: number;
  code: string;
  printLabel: string;
}

export interface TimeOff {
  id: number;
  personId: number;
  typeId: number;
  startDate: string;
  endDate: string;
  note: string | null;
}

export type Recurrence = "none" | "weekly" | "every_n_weeks" | "monthly_date" | "monthly_nth_weekday" | "yearly";

/** `ruleDetail` is any JSON value; these are the forms the page writes. */
export type RuleDetail = { weekdays?: number[]; nth?: number[]; weekday?: number | null } | unknown;

export interface ScheduleEvent {
  id: number;
  title: string;
  bold: boolean;
  startDate: string;
  endDate: string | null;
  recurrence: Recurrence;
  interval: number | null;
  ruleDetail: RuleDetail | null;
}

export interface EventException {
  eventId: number;
  date: string;
}

export type OverrideKind = "replace" | "fill" | "remove";

export interface DayOverride {
  id: number;
  date: string;
  shiftId: number;
  personId: number | null;
  kind: OverrideKind;
  note: string | null;
}

export interface Settings {
  titleFormat: string;
  subtitle: string;
  footerEnabled: boolean;
  footerFormat: string;
  openLabel: string;
  showMiniCalendars: boolean;
  showPeopleBy: string;
  paper: string;
  backupFolder: string | null;
  lastOffpcBackupAt: string | null;
  offpcReminderDays: number;
  weekStart: string;
  wizardDone: boolean;
}

export interface Dataset {
  people: Person[];
  shifts: Shift[];
  rotations: Rotation[];
  assignments: Assignment[];
  weekdayRules: WeekdayRule[];
  timeOffTypes: TimeOffType[];
  timeOff: TimeOff[];
  events: ScheduleEvent[];
  eventExceptions: EventException[];
  overrides: DayOverride[];
  settings: Settings;
}

// ---------------------------------------------------------------- built months

export type SlotStatus = "open" | "filled" | "conflict";
export type SlotSource = "rotation" | "weekday_rule" | "override" | "fill";

export interface ShiftSlot {
  date: string;
  shiftId: number;
  personId: number | null;
  personIds: number[];
  status: SlotStatus;
  source: SlotSource | null;
  prints: true;
}

export interface ShiftLine {
  kind: "shift";
  text: string;
  bold: false;
  align: "left";
  shiftId: number;
  personId: number | null;
  status: SlotStatus;
  source: SlotSource | null;
}

export interface TimeOffLine {
  kind: "timeoff";
  text: string;
  bold: false;
  align: "right";
  personId: number;
}

export interface EventLine {
  kind: "event";
  text: string;
  bold: boolean;
  align: "left";
}

export type DayLine = ShiftLine | TimeOffLine | EventLine;

export type FlagKind =
  | "open_slot"
  | "slot_conflict"
  | "double_booked"
  | "displaced"
  | "override_ignored"
  | "fill_not_needed";

/** Keys that a kind does not use are absent. */
export interface ScheduleFlag {
  kind: FlagKind;
  date: string;
  shiftId?: number;
  personId?: number;
  otherPersonId?: number;
  message: string;
}

export interface Gap {
  date: string;
  shiftId: number;
  shiftCode: string;
}

export interface EntryIn {
  date: string;
  shiftId: number;
  personId: number | null;
  status: SlotStatus;
  source: SlotSource;
}

export interface BuiltDay {
  date: string;
  weekday: number;
  lines: DayLine[];
  slots: ShiftSlot[];
  flags: ScheduleFlag[];
}

export interface BuiltMonth {
  month: string;
  days: BuiltDay[];
  flags: ScheduleFlag[];
  gaps: Gap[];
  entries: EntryIn[];
}

export interface SavedMonth {
  month: string;
  builtAt: string;
  frozen: boolean;
  built: BuiltMonth;
}

export type SavedMonths = Record<string, SavedMonth>;

// ---------------------------------------------------------------- host replies

export interface BackupInfo {
  name: string;
  path: string;
  modifiedAt: string | null;
}

export interface InitResult {
  dataDir: string;
  corrupt: boolean;
  closeBackup: BackupInfo | null;
  error: string | null;
  /**
   * The installed program's schedule file holds nothing yet (new, never saved to) while the close
   * backup holds a schedule: the page offers that backup before the setup wizard.
   */
  offerCloseBackup?: boolean;
}

export interface LoadStateResult {
  data: Dataset;
  months: SavedMonths;
}
