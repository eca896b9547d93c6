// tomel_mkdb: writes a template database "idata.dll" from the schema of the
// database library and a site-rules file.
//
//   tomel_mkdb --rules FILE --version N --out PATH [--out PATH ...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/SiteRulesFile.h"
#include "platform/core/Text.h"

using namespace Korvane;

int main(int argc, char** argv) {
    std::string rulesPath;
    std::vector<std::string> outputs;
    long version = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rules") {
            rulesPath = argv[i + 1];
        } else if (option == "--out") {
            outputs.push_back(argv[i + 1]);
        } else if (option == "--version") {
            version = std::strtol(argv[i + 1], nullptr, 10);
        } else {
            std::fprintf(stderr, "tomel_mkdb: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (rulesPath.empty() || outputs.empty() || version < 0 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr,
                     "usage: tomel_mkdb --rules FILE --version N --out PATH [--out PATH ...]\n");
        return 2;
    }
    std::vector<MCSiteRule> rules;
    std::string error;
    if (!ReadSiteRulesFile(platform::Utf8ToWide(rulesPath), rules, error)) {
        std::fprintf(stderr, "tomel_mkdb: %s: %s\n", rulesPath.c_str(), error.c_str());
        return 1;
    }
    for (const std::string& out : outputs) {
        if (!CreateTemplateDatabase(platform::Utf8ToWide(out), rules, static_cast<int>(version))) {
            std::fprintf(stderr, "tomel_mkdb: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
