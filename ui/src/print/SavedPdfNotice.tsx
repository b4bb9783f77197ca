// The notice after a PDF save: what went wrong, or the saved file with Open file and Open folder.
import "./notice.css";

function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

// The outcome of the last PDF save: its error, else the saved file with buttons to open it.
export function SavedPdfNotice({
  saved,
  error,
  onOpen,
}: {
  saved: string | null;
  error: string | null;
  onOpen: (folder: boolean) => void;
}) {
  if (error !== null) return <p className="error-text no-print pdf-saved">{error}</p>;
  if (saved === null) return null;
  return (
    <p className="help no-print pdf-saved">
      Saved {fileNameOf(saved)}.
      <button type="button" className="ghost" onClick={() => onOpen(false)}>
        Open file
      </button>
      <button type="button" className="ghost" onClick={() => onOpen(true)}>
        Open folder
      </button>
    </p>
  );
}
