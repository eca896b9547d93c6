#include "UpdateReply.h"

#include <openssl/evp.h>

#include <cstdio>

#include "StandinService.h"

namespace Korvane::standin {
namespace {

// One release's sections; `extra` goes at the end of its General section.
void AppendRelease(std::string& out, const StandinRelease& r, const std::string& suffix,
                   const std::string& extra = "") {
    out += "[General" + suffix + "]\r\n";
    out += "Version=" + r.version + "\r\n";
    if (!r.permitVersion.empty()) out += "permitversion=" + r.permitVersion + "\r\n";
    if (!r.downsite.empty()) out += "downsite=" + r.downsite + "\r\n";
    out += "updatemode=" + std::to_string(r.updateMode) + "\r\n";
    out += "fromsite=" + std::to_string(r.fromSite) + "\r\n";
    if (!r.date.empty()) out += "date=" + r.date + "\r\n";
    out += extra;
    out += "[server" + suffix + "]\r\n";
    for (const std::string& entry : r.server) out += entry + "\r\n";
    out += "[readme" + suffix + "]\r\n";
    for (const std::string& note : r.readme) out += note + "\r\n";
}

}  // namespace

std::string UpdateReplyText(const StandinUpdate& update) {
    // The site database's keys ("general": section names are read without
    // case, so they share the release's section).
    std::string database = "dbversion=" + std::to_string(update.dbVersion) + "\r\n";
    if (!update.dbMd5.empty()) database += "dbmd5=" + update.dbMd5 + "\r\n";
    if (!update.dbUrl.empty()) database += "dburl=" + update.dbUrl + "\r\n";
    std::string out;
    AppendRelease(out, update.release, "", database);
    if (update.hasBeta) AppendRelease(out, update.beta, "Bate");
    return out;
}

std::string ServeSiteDatabase(StandinService& service, const std::string& archive) {
    service.SetFixedReply("/update/sitedb.zip", 200, archive);
    return service.ApiBase() + "/update/sitedb.zip";
}

std::string Md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

}  // namespace Korvane::standin
