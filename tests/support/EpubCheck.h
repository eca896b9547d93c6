// The command line of epubcheck, the outside checker of exported books.
#pragma once

#include <string>

namespace tomel_test {

// epubcheck on one book (`quotedPath` already quoted for the shell), its report on standard
// output. Each call is a short JVM run: the quick compiler alone and the serial collector spend
// about a third of the CPU time that the JVM's defaults do on it, and give the same report.
inline std::string EpubCheckCommand(const std::string& quotedPath) {
    return "java -XX:TieredStopAtLevel=1 -XX:+UseSerialGC -jar /usr/share/java/epubcheck.jar " +
           quotedPath + " 2>&1";
}

}  // namespace tomel_test
