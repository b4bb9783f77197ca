// Gives a test's tree the platform that the page would choose at start, chosen when it mounts (after the
// test has put its fake page bridge in place, or taken it away).
import { useState, type ReactNode } from "react";
import { choosePlatform } from "../choosePlatform";
import { PlatformContext } from "../PlatformContext";

export function PagePlatform({ children }: { children: ReactNode }) {
  const [platform] = useState(choosePlatform);
  return <PlatformContext.Provider value={platform}>{children}</PlatformContext.Provider>;
}
