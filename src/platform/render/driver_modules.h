#pragma once
// Leak reports under AddressSanitizer that name the GL driver.

namespace cr::render {

// Mesa unloads its driver when the display closes, so what the driver keeps until the process
// exits is reported as leaked from an unknown module, which no suppression can match without
// hiding our own leaks too. In AddressSanitizer builds this pins the driver's modules that are
// loaded now (RTLD_NODELETE), so the report names them and tests/sanitizer/lsan.supp suppresses
// exactly those modules. In other builds it does nothing.
void keepDriverModulesForLeakReports();

}  // namespace cr::render
