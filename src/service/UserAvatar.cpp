#include "service/UserAvatar.h"

#include "base/Base64.h"
#include "base/Files.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"

namespace Korvane {

bool LooksLikePng(const std::string& bytes) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    return bytes.size() >= 24 && bytes.compare(0, 8, kSignature, 8) == 0 &&
           bytes.compare(12, 4, "IHDR") == 0;
}

std::wstring UserAvatarPath(const std::wstring& dataFolder) {
    if (dataFolder.empty()) return {};
    return WithTrailingSlash(dataFolder) + L"user.png";
}

std::string DecodeAvatarText(const std::wstring& base64) {
    const std::string ascii = platform::WideToUtf8(base64);
    if (ascii.empty()) return {};
    std::string out(ascii.size() / 4 * 3 + 4, '\0');
    const std::size_t n = ZRBase64::Decode(
        ascii.data(), ascii.size(), reinterpret_cast<unsigned char*>(out.data()), out.size());
    out.resize(n);
    return out;
}

bool SaveUserAvatar(const std::wstring& dataFolder, const std::wstring& base64) {
    const std::wstring path = UserAvatarPath(dataFolder);
    if (path.empty()) return false;
    const std::string png = DecodeAvatarText(base64);
    if (!LooksLikePng(png)) return false;
    if (!platform::WriteFileAtomic(path, png, 0600)) return false;
    // A picture that an older build left readable by all becomes the user's
    // alone (the write keeps the mode of the file it replaces).
    return platform::SetFileMode(path, 0600);
}

}  // namespace Korvane
