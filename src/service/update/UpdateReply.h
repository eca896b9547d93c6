// The reply of the program-update check: an INI text naming the newest
// program version (sections "General", "server", "readme"; with "Bate"
// appended for the test build) and the newest site database (section
// "general": "dbversion", "dbmd5", "dburl"). Section names are matched
// without case, so "General" and "general" are one section.
#pragma once

#include <string>

namespace Korvane {

// An offered program update, as the update dialog shows it.
struct MCUpdateInfo {
    std::wstring readme;  // one line per note: six blanks, the note, "\r\n"
    std::wstring Version;
    std::wstring date;
    int fromSite = 0;  // 1: the update is a download from `downsite`
    std::wstring downsite;
    bool beta = false;  // the check was made for the test build
};

struct MCUpdateReply {
    std::wstring version;        // "Version"
    std::wstring permitVersion;  // "permitversion": lowest version allowed to stay
    std::wstring downsite;       // trimmed
    std::wstring date;
    int updateMode = 1;  // 1: newer when higher; 0: newer when different
    int fromSite = 0;
    int serverEntries = 0;  // the update is offered only with at least one
    std::wstring readme;    // formatted as MCUpdateInfo::readme
    int dbVersion = 0;
    std::wstring dbMd5;
    std::wstring dbUrl;
};

// Reads the reply saved in the INI file at `path`; `beta` reads the test
// build's sections. The site-database keys are the same for both builds.
MCUpdateReply ReadUpdateReply(const std::wstring& path, bool beta);

enum class MCUpdateOffer {
    NoUpdate,  // nothing to offer
    Offer,     // kind 0: the user may update
    Download,  // kind 1: the update is a download from "downsite"
};

// What the reply offers a program of `programVersion`; `ignored` tells
// whether the user asked not to be told about the reply's version.
// Versions compare by their numeric parts. An empty version offers nothing.
// A newer version (higher with update mode 1, different with mode 0) that
// is not ignored is offered when the server section lists an entry, and as
// a download when "fromsite" is set; a program older (by its first two
// parts) than "permitversion" must download it.
MCUpdateOffer DecideProgramUpdate(const MCUpdateReply& reply, const std::wstring& programVersion,
                                  bool ignored);

// The record the listener gets for an offer.
MCUpdateInfo MakeUpdateInfo(const MCUpdateReply& reply, MCUpdateOffer offer, bool beta);

}  // namespace Korvane
