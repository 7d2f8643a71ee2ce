// Mesa's EGL and software driver keep allocations until the process exits, and by then the
// driver is unloaded, so LeakSanitizer reports them against unknown modules. Leak reports are
// turned off for this test program; address and undefined-behaviour checks stay on. Only
// sanitizer builds call this hook.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
