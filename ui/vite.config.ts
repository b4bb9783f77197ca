import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  server: { port: 43127, strictPort: true },
  build: {
    target: "es2020",
    // Inline nothing: the content security policy allows only scripts and images from the page's own origin.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "node",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    passWithNoTests: true,
    setupFiles: ["src/testSetup.ts"],
    // The fixture checks walk thousands of records; CI machines may have two cores.
    testTimeout: 30000,
  },
});
