// Moving the download folder's book folders to a new download folder so
// that no book is ever lost: every book folder is copied into the new
// folder (merged with one already there, where a newer file is kept) and
// the copy is checked; only when every copy is whole does the download
// folder change, and only then are the old folders deleted. Copying never
// follows links.
#pragma once

#include <string>
#include <vector>

namespace Korvane {

enum class MoveTargetCheck {
    Usable,
    NotAbsolute,  // empty or relative
    Same,         // the old folder itself
    Inside,       // a folder inside the old one
    Contains,     // a folder that holds the old one
};

// Whether the book folders of `oldDir` may be moved to `newDir`.
MoveTargetCheck CheckMoveTarget(const std::wstring& oldDir, const std::wstring& newDir);

// Copies the folder `source` into `target` (made when missing, with private
// parents: MakeBookDataFolder), leaving the source as it is, with the
// source's modes (a folder already at the target keeps its own). Files missing at the target are
// copied; a target file at least as new as its source is kept, an older one replaced. True when
// every file of the source is then at the target (a copied one with the
// source's size). Links, devices and other special entries are never
// copied, so a folder holding one gives false.
bool CopyBookFolder(const std::wstring& source, const std::wstring& target);

// The sub-folders of the download folder that move with it (real folders,
// not links), by name, in directory order.
std::vector<std::wstring> ListBookFolders(const std::wstring& downloadDir);

}  // namespace Korvane
