import { constants } from "./constants";

// Until the application state and the frame exist, the page shows its opening card.
export function App() {
  return (
    <div className="center-page">
      <div className="card">
        <h1>Opening the schedule…</h1>
        <p className="help">Looking in Documents\{constants.dataDirName}\.</p>
      </div>
    </div>
  );
}
