// The setup wizard: five steps that turn a few answers into a first dataset.
import { useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { constants } from "../constants";
import { currentMonth, useSchedule } from "../state";
import { initialAnswers, type WizardAnswers } from "./answers";
import { datasetFromWizard, skipDataset } from "./datasetFromWizard";
import { OrganizationStep } from "./OrganizationStep";
import { PeopleStep } from "./PeopleStep";
import { PreviewStep } from "./PreviewStep";
import { RotationStep } from "./RotationStep";
import { ShiftsStep } from "./ShiftsStep";
import { WIZARD_STEPS } from "./steps";
import { validateWizard } from "./validateWizard";
import "./wizard.css";

export const REPLACE_QUESTION = "Replace the current schedule with this setup? Saved months will be cleared.";

const LAST_STEP = WIZARD_STEPS.length - 1;

/** Scrolls the page so that the element stands whole in the window, `margin` px clear of its edges where it fits. */
function bringIntoSight(element: HTMLElement, margin = 16): void {
  const box = element.getBoundingClientRect();
  if (box.top >= margin && box.bottom <= window.innerHeight - margin) return;
  document.documentElement.scrollTop += box.top - margin;
}

export function SetupWizard({ reopen }: { reopen: boolean }) {
  const { data, today, replaceAll, setView } = useSchedule();
  const month = currentMonth();
  const [answers, setAnswers] = useState<WizardAnswers>(() => initialAnswers(data.settings, month));
  const [step, setStep] = useState(0);
  // A new object on every refused Finish, so the message is brought into view each time.
  const [error, setError] = useState<{ text: string } | null>(null);
  const errorRef = useRef<HTMLParagraphElement>(null);
  const card = useRef<HTMLDivElement>(null);
  const shownStep = useRef(step);
  const trial = useMemo(() => datasetFromWizard(answers), [answers]);

  // Each step opens at its top; the one before may have been scrolled down to its buttons. After Next
  // or Back the keyboard starts at the new step's heading (which the keyboard alone does not reach),
  // not on the button pressed, which may now be out of sight below a longer step.
  useLayoutEffect(() => {
    document.documentElement.scrollTop = 0;
    if (shownStep.current !== step) card.current?.querySelector<HTMLElement>(":scope > h2")?.focus({ preventScroll: true });
    shownStep.current = step;
  }, [step]);

  // The message stands above the step, while Finish sits below a tall preview: bring it into sight,
  // clear of the window's top edge, before the page is painted again.
  useLayoutEffect(() => {
    if (error !== null && errorRef.current !== null) bringIntoSight(errorRef.current);
  }, [error]);

  const change = (patch: Partial<WizardAnswers>) => setAnswers((current) => ({ ...current, ...patch }));

  /** Saves a dataset in place of everything and leaves for the month view; a refused save keeps the wizard as it is. */
  async function replaceWith(dataset: typeof trial) {
    try {
      await replaceAll(dataset);
    } catch {
      return;
    }
    setView("month");
  }

  async function finish() {
    const problem = validateWizard(trial, answers.shifts, answers.people);
    if (problem !== null) {
      setError({ text: problem });
      return;
    }
    if (reopen && !(await Promise.resolve(window.confirm(REPLACE_QUESTION)))) return;
    await replaceWith(trial);
  }

  let body: ReactNode;
  switch (step) {
    case 0:
      body = <OrganizationStep answers={answers} change={change} />;
      break;
    case 1:
      body = <ShiftsStep answers={answers} change={change} />;
      break;
    case 2:
      body = <PeopleStep answers={answers} change={change} />;
      break;
    case 3:
      body = <RotationStep answers={answers} change={change} />;
      break;
    default:
      body = <PreviewStep trial={trial} month={month} today={today} />;
  }

  return (
    <div className="wizard">
      <p className="brand">
        {constants.appName}
        <small>First-run setup</small>
      </p>
      <div className="steps">
        {WIZARD_STEPS.map((name, i) => (
          <span key={name} className={i === step ? "on" : undefined}>
            {`${i + 1}. ${name}`}
          </span>
        ))}
      </div>
      <div className="card stack" ref={card}>
        {error !== null && (
          <p className="error-text" ref={errorRef}>
            {error.text}
          </p>
        )}
        {body}
        <div className="cluster">
          {step > 0 ? (
            <button type="button" className="ghost" onClick={() => setStep(step - 1)}>
              Back
            </button>
          ) : reopen ? (
            <button type="button" className="ghost" onClick={() => setView("settings")}>
              Cancel
            </button>
          ) : (
            <button type="button" className="ghost" onClick={() => void replaceWith(skipDataset(answers.subtitle, answers.paper))}>
              Skip for now
            </button>
          )}
          {step < LAST_STEP ? (
            <button type="button" className="primary" onClick={() => setStep(step + 1)}>
              Next
            </button>
          ) : (
            <button type="button" className="accent" onClick={() => void finish()}>
              Finish
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
