// The schedule engine: pure functions of the dataset, importable from this one place.
export * from "./types";
export * from "./calendar";
export * from "./labels";
export * from "./recurrence";
export * from "./dataset";
export * from "./builder";
export * from "./saved";
