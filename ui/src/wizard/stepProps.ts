// What every step receives: the answers and a way to change some of them.
import type { WizardAnswers } from "./answers";

export interface StepProps {
  answers: WizardAnswers;
  change(patch: Partial<WizardAnswers>): void;
}
