// Settings kept in "set.ini" of the data folder: the part the database layer
// needs (the download folder).
#pragma once

#include <string>

namespace Korvane {

class MCSettings {
public:
    // The download folder: [General] DownloadDir of set.ini, else the data
    // folder's "Book" folder; a non-empty result ends with '/'. Empty when no
    // data folder is known.
    static std::wstring GetDownloadDir();
};

}  // namespace Korvane
