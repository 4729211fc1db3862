#pragma once

namespace Platform {

// Under the leak checker, keeps every library loaded so far in the process until
// it ends. The video system unloads the GL driver when its last window goes, and
// the driver unloads its renderer when its display ends; the blocks their own
// globals still point to would then be reported as leaks with no frame anyone
// can name. Kept loaded, those blocks stay reachable, and a leak the drivers do
// report names their module. Elsewhere this does nothing.
void KeepLoadedModulesForLeakCheck();

}  // namespace Platform
