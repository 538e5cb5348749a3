// Built into every test program: leaks that are not ours to mend and must not fail a test.
// Fontconfig keeps a few hundred bytes per process from parsing the system's configuration; GLib
// keeps its slice allocator's per-thread magazine, reachable only from thread-local storage.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libglib-2.0.so\n";
}

// The leak checker does not scan thread-local storage: with the libraries that Qt loads at run time
// (image plug-ins with thread-local data), GCC 12's checker misreads the dynamic TLS table and
// crashes at exit instead of reporting.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}
