#include "service/update/UpdateReply.h"

#include "platform/core/IniFile.h"
#include "service/update/UpdateVersion.h"

namespace Korvane {
namespace {

constexpr std::size_t kShortText = 256;  // 255 characters at most

std::wstring Trim(const std::wstring& text) {
    const wchar_t* blanks = L" \r\t\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

MCUpdateReply ReadUpdateReply(const std::wstring& path, bool beta) {
    namespace p = platform;
    const std::wstring suffix = beta ? L"Bate" : L"";
    const std::wstring general = L"General" + suffix;
    MCUpdateReply reply;
    reply.version = p::IniGetString(path, general, L"Version", L"", kShortText);
    reply.permitVersion = p::IniGetString(path, general, L"permitversion", L"");
    reply.downsite = Trim(p::IniGetString(path, general, L"downsite", L""));
    reply.updateMode = p::IniGetInt(path, general, L"updatemode", 1);
    reply.fromSite = p::IniGetInt(path, general, L"fromsite", 0);
    reply.date = p::IniGetString(path, general, L"date", L"");
    reply.serverEntries = static_cast<int>(p::IniGetSection(path, L"server" + suffix).size());
    for (const std::wstring& entry : p::IniGetSection(path, L"readme" + suffix)) {
        reply.readme += L"      " + entry.substr(0, entry.find(L'=')) + L"\r\n";
    }
    reply.dbVersion = p::IniGetInt(path, L"general", L"dbversion", 0);
    reply.dbMd5 = p::IniGetString(path, L"general", L"dbmd5", L"", kShortText);
    reply.dbUrl = p::IniGetString(path, L"general", L"dburl", L"", kShortText);
    return reply;
}

MCUpdateOffer DecideProgramUpdate(const MCUpdateReply& reply, const std::wstring& programVersion,
                                  bool ignored) {
    if (reply.version.empty()) return MCUpdateOffer::NoUpdate;
    const int order = CompareVersions(programVersion, reply.version);
    const bool newer = !ignored && (reply.updateMode != 0 ? order < 0 : order != 0);
    bool offer = newer && reply.serverEntries > 0;
    bool forced = false;
    if (offer && !reply.permitVersion.empty() &&
        CompareVersions(MajorMinorOf(programVersion), reply.permitVersion) < 0) {
        offer = false;
        forced = true;
    }
    if (newer && reply.fromSite != 0) return MCUpdateOffer::Download;
    if (offer) return MCUpdateOffer::Offer;
    if (forced) return MCUpdateOffer::Download;
    return MCUpdateOffer::NoUpdate;
}

MCUpdateInfo MakeUpdateInfo(const MCUpdateReply& reply, MCUpdateOffer offer, bool beta) {
    MCUpdateInfo info;
    info.readme = reply.readme;
    info.Version = reply.version;
    info.date = reply.date;
    info.beta = beta;
    if (offer == MCUpdateOffer::Download) {
        info.fromSite = 1;
        info.downsite = reply.downsite;
    }
    return info;
}

}  // namespace Korvane
