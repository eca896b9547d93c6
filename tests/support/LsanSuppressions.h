// Leak-checker suppressions built into a test binary, so that it also runs
// clean under LeakSanitizer when started directly; tools/test.sh passes the
// same list (tools/lsan-suppressions.txt) to every sanitizer run. System
// libraries (fontconfig, Pango, GLib, GTK, ...) keep process-wide caches until
// exit; only their own allocations are left out of the leak report.
// Include in exactly one source file of a binary.
#pragma once

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libcairo.so\n"
           "leak:libfreetype.so\n"
           "leak:libdbus-1.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libatk-bridge-2.0.so\n"
           "leak:libwebkit2gtk-4.1.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n";
}
