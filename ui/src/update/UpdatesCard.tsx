// The settings screen's card that checks, when asked, for a newer version.
import { useState } from "react";
import "./updates.css";
import { APP_VERSION } from "../constants";
import { useKeepFocus } from "../fields";
import { usePlatform } from "../platform/PlatformContext";
import { checkForUpdates } from "./fetchVersionInfo";
import { openDownload } from "./openDownload";
import type { UpdateStatus } from "./versions";

function CheckResult({ result }: { result: UpdateStatus }) {
  const { opener } = usePlatform();
  switch (result.status) {
    case "error":
      return <p className="help">Couldn't check right now.</p>;
    case "current":
      return <p className="help">Dovanta {result.current} is up to date.</p>;
    case "available": {
      const { latest, released, notes, downloadUrl } = result.info;
      return (
        <div className="stack">
          <p>
            Version {latest}
            {released !== "" ? ` (${released})` : ""} is available.
          </p>
          {notes !== "" && <p className="help">{notes}</p>}
          <button type="button" className="accent" onClick={() => void openDownload(opener, downloadUrl)}>
            Download update
          </button>
        </div>
      );
    }
  }
}

export function UpdatesCard() {
  const { http } = usePlatform();
  const [result, setResult] = useState<UpdateStatus | null>(null);
  const [checking, setChecking] = useState(false);
  const keep = useKeepFocus();

  async function check() {
    setChecking(true);
    setResult(null);
    try {
      setResult(await checkForUpdates(http));
    } finally {
      setChecking(false);
    }
  }

  return (
    <section className="card stack" id="updates">
      <h2>Updates</h2>
      <p className="help">Version {APP_VERSION}. Dovanta does not check for updates on its own.</p>
      <button type="button" className="primary" disabled={checking} onClick={(event) => void keep(event, check)}>
        {checking ? "Checking…" : "Check for updates"}
      </button>
      {result !== null && <CheckResult result={result} />}
    </section>
  );
}
