// mkpack MANIFEST OUTPUT
// Builds the resource pack "BookResource.dll" from a manifest: a ZIP archive
// whose entry "version" holds the pack version and whose entries TYPE/ID
// hold the assets. Manifest lines ('#' starts a comment):
//   version N
//   TYPE ID FILE      TYPE is CSS, IMG, JS, MODEL or RT_HTML; FILE is
//                     relative to the manifest's folder.
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/zip/ZRZip.h"
#include "platform/core/FileSystem.h"

namespace {

using Korvane::platform::FromNativePath;

int Fail(const std::string& message) {
    std::fprintf(stderr, "mkpack: %s\n", message.c_str());
    return 1;
}

bool IsNumber(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: mkpack MANIFEST OUTPUT");
    const std::string manifest = argv[1];
    const std::string output = argv[2];
    const std::string folder = manifest.substr(0, manifest.find_last_of('/') + 1);
    std::ifstream in(manifest);
    if (!in) return Fail("cannot read " + manifest);

    std::string version;
    struct Entry {
        std::string name;
        std::string path;
    };
    std::vector<Entry> entries;
    std::set<std::string> names;
    static const std::set<std::string> kTypes = {"CSS", "IMG", "JS", "MODEL", "RT_HTML"};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first, second, third, extra;
        words >> first >> second >> third >> extra;
        if (first.empty()) continue;
        const std::string where = manifest + ":" + std::to_string(number) + ": ";
        if (first == "version") {
            if (!IsNumber(second) || !third.empty()) return Fail(where + "bad version line");
            version = second;
            continue;
        }
        if (!kTypes.count(first) || !IsNumber(second) || third.empty() || !extra.empty()) {
            return Fail(where + "expected TYPE ID FILE");
        }
        const std::string name = first + "/" + std::to_string(std::stol(second));
        if (!names.insert(name).second) return Fail(where + name + " listed twice");
        entries.push_back({name, folder + third});
    }
    if (version.empty()) return Fail(manifest + ": no version line");

    const std::string versionFile = output + ".version";
    std::ofstream(versionFile, std::ios::binary) << version;
    Korvane::ZRZipHandle* zip = Korvane::CreateZipFile(FromNativePath(output));
    if (!zip) return Fail("cannot create " + output);
    int rc = Korvane::AddFileToZip(zip, L"version", FromNativePath(versionFile));
    for (const Entry& e : entries) {
        if (rc != Korvane::kZipOk) break;
        if (!Korvane::platform::IsRegularFile(FromNativePath(e.path))) {
            Korvane::CloseZipWriter(zip);
            std::remove(output.c_str());
            std::remove(versionFile.c_str());
            return Fail("missing " + e.path);
        }
        rc = Korvane::AddFileToZip(zip, FromNativePath(e.name), FromNativePath(e.path));
    }
    const int closed = Korvane::CloseZipWriter(zip);
    std::remove(versionFile.c_str());
    if (rc != Korvane::kZipOk || closed != Korvane::kZipOk) {
        std::remove(output.c_str());
        return Fail("cannot write " + output);
    }
    return 0;
}
