// The program's data folder as the desktop tests reach it: another connection that holds the data
// file's lock, and a small file system of its own for the folder, which the test can fill.
import { execFileSync, spawn } from "node:child_process";
import { closeSync, mkdirSync, openSync, unlinkSync, writeFileSync, writeSync } from "node:fs";
import { join } from "node:path";

/** The data folder of a home folder. */
export const dataFolderOf = (home) => join(home, "Documents", "Dovanta");

/**
 * One query's text from a SQLite file, waiting up to 5 s for a lock another connection holds; in
 * the mount namespace of the process `namespaceOf` when given.
 */
export function sqlIn(file, query, namespaceOf = null) {
  const sqlite = ["sqlite3", "-cmd", ".timeout 5000", file, query];
  const [command, ...args] = namespaceOf === null ? sqlite : ["nsenter", "-t", String(namespaceOf), "-m", "--", ...sqlite];
  return execFileSync(command, args, { encoding: "utf8" }).trim();
}

/**
 * Holds the data file's lock from another connection (BEGIN EXCLUSIVE) until the returned function
 * is called; the program's own statements wait their busy time (5 s) and then fail.
 */
export async function holdDataFile(file) {
  const child = spawn("sqlite3", ["-batch", file]);
  await new Promise((done, fail) => {
    child.stdout.once("data", done);
    child.once("exit", (code) => fail(new Error(`lock holder ended with ${code}`)));
    child.stdin.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
  });
  return () =>
    new Promise((done) => {
      if (child.exitCode !== null) return done();
      child.once("exit", done);
      child.stdin.end();
    });
}

/**
 * A tmpfs of `sizeMiB` for the data folder of `home`, in a private mount namespace held by a process
 * of its own: the program (through the returned driver binary, which runs WebKitWebDriver in that
 * namespace) finds its data folder there. The test reads and writes the same files under `folder`,
 * and gives `namespaceOf` to sqlIn (SQLite resolves the link that `folder` passes through, so it
 * must run inside). {skip: the reason} when this machine does not let the test mount one.
 * Returns {folder, namespaceOf, driverBinary, fill(), free(), end()}.
 */
export async function privateDataDisk(home, sizeMiB = 4) {
  const mountPoint = dataFolderOf(home);
  mkdirSync(mountPoint, { recursive: true });
  const holder = spawn(
    "unshare",
    ["-m", "--propagation", "private", "sh", "-c", `mount -t tmpfs -o size=${sizeMiB}m tmpfs "$0" && echo mounted && exec cat`, mountPoint],
    { stdio: ["pipe", "pipe", "pipe"] },
  );
  let errors = "";
  holder.stderr.on("data", (chunk) => (errors += chunk));
  const mounted = await new Promise((done) => {
    holder.stdout.once("data", () => done(true));
    holder.once("exit", () => done(false));
    holder.once("error", () => done(false));
  });
  if (!mounted) return { skip: `no tmpfs could be mounted for the data folder: ${errors.trim() || "unshare failed"}` };
  const folder = `/proc/${holder.pid}/root${mountPoint}`;
  const driverBinary = join(home, "driver-in-namespace.sh");
  writeFileSync(driverBinary, `#!/bin/sh\nexec nsenter -t ${holder.pid} -m -- WebKitWebDriver "$@"\n`, { mode: 0o700 });
  const filler = join(folder, "filler");
  return {
    folder,
    namespaceOf: holder.pid,
    driverBinary,
    /** Fills the file system to its last byte. */
    fill() {
      const fd = openSync(filler, "a");
      const chunk = Buffer.alloc(64 * 1024);
      try {
        for (let size = chunk.length; size >= 1; ) {
          try {
            writeSync(fd, chunk, 0, size);
          } catch (error) {
            if (error.code !== "ENOSPC") throw error;
            size = Math.floor(size / 2);
          }
        }
      } finally {
        closeSync(fd);
      }
    },
    free() {
      unlinkSync(filler);
    },
    /** Ends the namespace (the tmpfs goes with it) once nothing of the program runs in it. */
    end() {
      holder.stdin.end();
      return new Promise((done) => (holder.exitCode !== null ? done() : holder.once("exit", done)));
    },
  };
}

