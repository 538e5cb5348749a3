// Built into every test program and fuzz target: leaks that are not ours to mend and must not fail a test.
// Fontconfig keeps a few hundred bytes per process from parsing the system's configuration.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           // the D-Bus library of the X11 platform keeps its connection data
           "leak:libdbus-1.so\n";
}
