// Reading PDF files in tests with poppler's tools.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** Page count and the first page's size in whole points, from pdfinfo. */
export function pdfInfo(file) {
  const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  const pages = Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
  const [, w, h] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info);
  return { pages, width: Math.round(Number(w)), height: Math.round(Number(h)) };
}

/** The text of the PDF with its layout kept, from pdftotext. */
export function pdfText(file) {
  return execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" });
}

// Liberation Serif's ascent plus descent, in ems: poppler's word boxes are this tall for a font
// size of one point, so a box's height over this is the size the text was set in.
const SERIF_BOX_EMS = 1.107;

/** Every word of the first page with its box in points (top-left origin) and its font size, from pdftotext -tsv. */
export function pdfWords(file) {
  const tsv = execFileSync("pdftotext", ["-tsv", file, "-"], { encoding: "utf8" });
  const words = [];
  for (const row of tsv.split("\n").slice(1)) {
    const cols = row.split("\t");
    if (cols[0] !== "5" || cols[1] !== "1") continue;
    const [left, top, width, height] = cols.slice(6, 10).map(Number);
    words.push({ text: cols.slice(11).join("\t"), left, top, right: left + width, bottom: top + height, size: height / SERIF_BOX_EMS });
  }
  return words;
}

/**
 * The heights in points where full-width dark rules cross the first page between x0 and x1
 * (rasterised at 144 dpi): each rule as {top, bottom}.
 */
export function pdfRules(file, x0, x1) {
  const dir = mkdtempSync(join(tmpdir(), "dovanta-rules-"));
  try {
    execFileSync("pdftoppm", ["-gray", "-r", "144", "-singlefile", "-f", "1", "-l", "1", file, join(dir, "page")]);
    const pgm = readFileSync(join(dir, "page.pgm"));
    const header = pgm.subarray(0, 20).toString("latin1").split(/\s+/);
    const [width, height] = [Number(header[1]), Number(header[2])];
    const start = pgm.length - width * height;
    const [a, b] = [Math.round(x0 * 2), Math.round(x1 * 2)];
    const rules = [];
    for (let y = 0; y < height; y++) {
      const row = pgm.subarray(start + y * width + a, start + y * width + b);
      const dark = row.filter((v) => v < 160).length >= 0.9 * row.length;
      const last = rules.at(-1);
      if (dark && last && last.bottom === y / 2) last.bottom = (y + 1) / 2;
      else if (dark) rules.push({ top: y / 2, bottom: (y + 1) / 2 });
    }
    return rules;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * Reads a printed sheet back from its PDF: the title, the grid's row edges (from the weekday
 * band's lower edge and the rules under each week) and, per day cell, its number and text lines
 * in reading order. A cell's lines are the text under its day number down to the next number of
 * the column, so a line pushed out of its cell still counts as that cell's. Text set below 9 pt
 * (the small calendars) is left out.
 */
export function readSheet(file, { margin = 14.4 } = {}) {
  const { width } = pdfInfo(file);
  const colWidth = (width - 2 * margin) / 7;
  const rules = pdfRules(file, margin + 2, width - margin - 2);
  const first = rules.find((r) => r.bottom - r.top > 5);
  if (!first) throw new Error("no weekday band");
  // The band's white weekday names split it into several dark runs.
  const band = { top: first.top, bottom: Math.max(...rules.filter((r) => r.top >= first.top && r.top < first.top + 30).map((r) => r.bottom)) };
  const edges = [band.bottom, ...rules.filter((r) => r.top > band.bottom + 1).map((r) => r.bottom)];
  const words = pdfWords(file);
  const title = words.filter((w) => w.bottom <= band.top && w.size > 15);
  const gridWords = words.filter((w) => w.bottom > band.bottom + 2 && w.top < edges.at(-1) && w.size >= 9);
  const lines = [];
  for (const w of gridWords) {
    const column = Math.floor(((w.left + w.right) / 2 - margin) / colWidth);
    const line = lines.find((l) => l.column === column && Math.abs(l.top - w.top) < 1 && Math.abs(l.size - w.size) < 0.5);
    if (line) {
      line.text += ` ${w.text}`;
      line.bottom = Math.max(line.bottom, w.bottom);
      line.left = Math.min(line.left, w.left);
    } else lines.push({ column, text: w.text, left: w.left, top: w.top, bottom: w.bottom, size: w.size });
  }
  lines.sort((p, q) => p.column - q.column || p.top - q.top);
  const cells = [];
  const strays = [];
  for (const line of lines) {
    const cell = cells.at(-1);
    if (/^\d{1,2}$/.test(line.text) && line.size >= 13.5) {
      const row = edges.findLastIndex((e) => e <= (line.top + line.bottom) / 2);
      cells.push({ day: Number(line.text), column: line.column, row, top: edges[row], bottom: edges[row + 1], number: line, lines: [] });
    } else if (cell && cell.column === line.column) cell.lines.push(line);
    else strays.push(line);
  }
  return { rows: edges.length - 1, edges, title, cells, strays };
}

/**
 * What is wrong with a printed sheet read by readSheet: text outside any day cell, a line that
 * starts at or below its cell's bottom edge, a gap between two lines of a cell taller than half
 * a line, a body line not set in `bodySize` (±0.2 pt) or a title not in 20 pt.
 */
export function sheetFaults(sheet, { bodySize = 12 } = {}) {
  const [placing, gaps, sizes] = [[], [], []];
  for (const line of sheet.strays) placing.push(`text outside a day: "${line.text}" at ${line.top.toFixed(1)}`);
  for (const word of sheet.title) {
    if (Math.abs(word.size - 20) > 0.2) sizes.push(`title "${word.text}" in ${word.size.toFixed(2)} pt`);
  }
  for (const cell of sheet.cells) {
    let above = cell.number;
    for (const line of cell.lines) {
      const where = `day ${cell.day}, "${line.text}"`;
      if (line.top >= cell.bottom - 0.5) placing.push(`${where} starts at ${line.top.toFixed(1)}, below the cell's bottom ${cell.bottom.toFixed(1)}`);
      const gap = line.top - above.bottom;
      if (above !== cell.number && gap > (line.bottom - line.top) / 2) gaps.push(`${where} ${gap.toFixed(1)} pt under the line before`);
      if (Math.abs(line.size - bodySize) > 0.2) sizes.push(`${where} in ${line.size.toFixed(2)} pt`);
      above = line;
    }
  }
  return [...placing, ...gaps, ...sizes];
}

/**
 * The words of `words` (pdfWords) that are a name's word broken inside: a part of a word of one of
 * `names` that is neither the whole word nor ends where the word may break (after a hyphen) at both
 * of its ends, such as "Łukasiewicz-Ñ" and "úñez" of "Łukasiewicz-Ñúñez". Parts of one letter are left
 * out (a shift code "A" is no part of "Alexander").
 */
export function brokenNameWords(words, names) {
  const nameWords = names.flatMap((name) => name.split(" "));
  // Where each word may break: its start, after each hyphen, its end.
  const whole = (part) =>
    nameWords.some((word) => {
      const at = word.indexOf(part);
      if (at < 0) return false;
      const end = at + part.length;
      return (at === 0 || word[at - 1] === "-") && (end === word.length || word[end - 1] === "-");
    });
  return words
    .map((w) => w.text)
    .filter((text) => text.length > 1 && nameWords.some((word) => word.includes(text)) && !whole(text));
}
