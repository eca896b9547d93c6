// The signed-in user's picture, "user.png" in the data folder. Both programs
// save it through here, from a page's Base64 text or from the service's
// user information: only a PNG image replaces the picture, whole (through a
// temporary file), readable by the user alone.
#pragma once

#include <string>

namespace Korvane {

// True when the bytes begin with the PNG signature and an image header.
bool LooksLikePng(const std::string& bytes);

// "user.png" in the folder (with or without its closing '/'); empty for no
// folder.
std::wstring UserAvatarPath(const std::wstring& dataFolder);

// The bytes of Base64 text; empty when it decodes to nothing.
std::string DecodeAvatarText(const std::wstring& base64);

// Writes the Base64 text as the folder's "user.png", mode 0600 (also over a
// picture of another mode), when it decodes to a PNG image. False, with the old picture kept, for
// anything else, no folder, or a write that failed.
bool SaveUserAvatar(const std::wstring& dataFolder, const std::wstring& base64);

}  // namespace Korvane
