// Shared set-up of the page tests.
import { configure } from "@testing-library/dom";

// Testing Library's waits (waitFor, findBy…) give up after 1 s by default; a loaded two-core
// machine can take longer than that for a first dynamic import or a provider's start.
configure({ asyncUtilTimeout: 15_000 });
