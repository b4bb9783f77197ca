// Reading PDF files in tests with poppler's tools.
import { execFileSync } from "node:child_process";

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
