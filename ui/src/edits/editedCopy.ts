// A changed copy of plain JSON data that shares every list and object the change did not touch.
//
// The edit runs on a draft: reading gives drafts of the nested lists and objects, and the first
// write to a draft copies that one list or object (and the ones above it) before changing it.
// The data given in is never changed, so the previous state stays as it was.

interface DraftState {
  base: object;
  copy: Record<PropertyKey, unknown> | null;
  /** Drafts handed out for the base's own values, by key; made on the first one. */
  children: Map<PropertyKey, object> | null;
  parent: DraftState | null;
  /** The finished value, once worked out. */
  done?: object;
}

/** The key under which a proxy target holds its draft's state, and a draft answers with it. */
const STATE = Symbol("draft state");
type Target = { [STATE]: DraftState };

const stateOfTarget = (target: object) => (target as Target)[STATE];
/** The state of a draft, or undefined for any other value. */
const stateOf = (value: object): DraftState | undefined => (value as Partial<Target>)[STATE];

const isObject = (value: unknown): value is object => value !== null && typeof value === "object";
const hasOwn = (value: object, key: PropertyKey) => Object.prototype.hasOwnProperty.call(value, key);

function current(state: DraftState): Record<PropertyKey, unknown> {
  return state.copy ?? (state.base as Record<PropertyKey, unknown>);
}

/** Copies the draft's list or object, and those above it, before the first change. */
function markChanged(state: DraftState | null) {
  while (state && !state.copy) {
    state.copy = (Array.isArray(state.base) ? state.base.slice() : { ...state.base }) as Record<PropertyKey, unknown>;
    state = state.parent;
  }
}

const handler: ProxyHandler<object> = {
  get(target, key) {
    const state = stateOfTarget(target);
    if (key === STATE) return state;
    const source = current(state);
    const value = source[key as string];
    if (!isObject(value) || !hasOwn(source, key)) return value;
    const known = state.children?.get(key);
    if (known) return known;
    // Only what the base holds is drafted; what the edit put in place is returned as it is.
    if (value !== (state.base as Record<PropertyKey, unknown>)[key as string]) return value;
    const child = createDraft(value, state);
    (state.children ??= new Map()).set(key, child);
    return child;
  },
  set(target, key, value) {
    const state = stateOfTarget(target);
    const source = current(state);
    if (hasOwn(source, key) && (source[key as string] === value || state.children?.get(key) === value)) return true;
    markChanged(state);
    state.copy![key as string] = value;
    state.children?.delete(key);
    return true;
  },
  deleteProperty(target, key) {
    const state = stateOfTarget(target);
    if (!hasOwn(current(state), key)) return true;
    markChanged(state);
    delete state.copy![key as string];
    state.children?.delete(key);
    return true;
  },
  has(target, key) {
    return key in current(stateOfTarget(target));
  },
  ownKeys(target) {
    return Reflect.ownKeys(current(stateOfTarget(target)));
  },
  getOwnPropertyDescriptor(target, key) {
    const state = stateOfTarget(target);
    const descriptor = Reflect.getOwnPropertyDescriptor(current(state), key);
    if (!descriptor) return undefined;
    // An array's length cannot be reported as configurable: the draft's own target is an array too.
    const configurable = !(Array.isArray(state.base) && key === "length");
    return { ...descriptor, configurable, value: handler.get!(target, key, target) };
  },
  defineProperty(target, key, descriptor) {
    const state = stateOfTarget(target);
    markChanged(state);
    state.children?.delete(key);
    return Reflect.defineProperty(state.copy!, key, descriptor);
  },
  getPrototypeOf(target) {
    return Object.getPrototypeOf(stateOfTarget(target).base);
  },
  setPrototypeOf() {
    return false;
  },
  preventExtensions() {
    return false;
  },
};

function createDraft(base: object, parent: DraftState | null): object {
  const state: DraftState = { base, copy: null, children: null, parent };
  // The target only makes the draft look like a list where the base is one (Array.isArray), and
  // holds the state under a symbol that no edit sees (the traps answer from the base or the copy).
  const target = (Array.isArray(base) ? [] : {}) as Target;
  target[STATE] = state;
  return new Proxy(target, handler);
}

/** Each own key of a list or object; a list's indexes without making texts of them. */
function forEachKey(value: object, visit: (key: string | number) => void) {
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) visit(i);
  } else {
    for (const key of Object.keys(value)) visit(key);
  }
}

/** The value a draft stands for once the edit is over: its base when nothing in it changed. */
function finishDraft(state: DraftState, seen: Set<object>): object {
  if (state.done) return state.done;
  if (!state.copy) {
    state.done = state.base;
    return state.base;
  }
  const copy = state.copy;
  const base = state.base as Record<PropertyKey, unknown>;
  seen.add(copy);
  // A child still in place holds its base value in the copy; one written over or cut off is gone from the map or the copy.
  if (state.children) {
    for (const [key, child] of state.children) {
      if (hasOwn(copy, key) && copy[key as string] === base[key as string]) copy[key as string] = finishDraft(stateOf(child)!, seen);
    }
  }
  forEachKey(copy, (key) => {
    const value = copy[key];
    if (isObject(value) && value !== base[key]) copy[key] = finish(value, seen);
  });
  state.done = copy;
  return copy;
}

/**
 * Values already walked and found to hold no draft. Finished data is never changed in place, so a
 * value found clean once stays clean: a list an edit rebuilds from the records it had (a filter,
 * say) is not walked record by record on every edit.
 */
const clean = new WeakSet<object>();

/** Replaces drafts in a value the edit made (a new list of drafts, say) by what they stand for. */
function finish(value: object, seen: Set<object>): object {
  const state = stateOf(value);
  if (state) return finishDraft(state, seen);
  if (seen.has(value) || clean.has(value)) return value;
  seen.add(value);
  const record = value as Record<string | number, unknown>;
  forEachKey(record, (key) => {
    const inner = record[key];
    if (isObject(inner)) {
      const finished = finish(inner, seen);
      if (finished !== inner) record[key] = finished;
    }
  });
  clean.add(value);
  return value;
}

/**
 * What a draft list or object stands for, to read without making a draft of each item read (a
 * filter over thousands of records, say): its base while the edit has changed nothing in it, else
 * the draft itself; any other value as it is. Nothing read through it may be changed.
 */
export function forReading<T extends object>(value: T): T {
  const state = stateOf(value);
  return state && !state.copy ? (state.base as T) : value;
}

/**
 * Runs `edit` on a draft of `base` and returns the result: `base` itself when nothing changed,
 * else a new value in which only the changed lists and objects, and those above them, are new.
 * Drafts must not be kept past the edit.
 */
export function editedCopy<T extends object>(base: T, edit: (draft: T) => void): T {
  const draft = createDraft(base, null);
  edit(draft as T);
  return finishDraft(stateOf(draft)!, new Set()) as T;
}
