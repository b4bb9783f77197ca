// The platform that the page chose at start, as the screens and their hooks reach it.
import { createContext, useContext } from "react";
import type { PlatformPort } from "./PlatformPort";

export const PlatformContext = createContext<PlatformPort | null>(null);

export function usePlatform(): PlatformPort {
  const platform = useContext(PlatformContext);
  if (platform === null) throw new Error("usePlatform outside PlatformContext");
  return platform;
}
