// What the web views of an earlier version of the programs kept on disk for
// pages (local storage, databases, the HTTP cache...) in the data folder's
// "webkit" folder, before pages kept nothing on disk. Only the stores the
// engine wrote there, by the names it gave them, are removed; a link is
// neither followed nor removed, a "webkit" folder that is a link is left
// whole, and anything else in it stays: the content rules' "filters", the
// user's own files where the data folder is a folder of the user's.
//
// Any thread; called once as the views' context is made.
#pragma once

#include <string>

namespace Korvane::platform {

void RemoveEarlierPageStores(const std::string& dataFolder);

}  // namespace Korvane::platform
