// The page's entry: chooses the platform once and renders the application into #root.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles.css";
import { App } from "./App";
import { choosePlatform } from "./platform/choosePlatform";

const platform = choosePlatform();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App platform={platform} />
  </StrictMode>,
);
