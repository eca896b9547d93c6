// Names of a book's files in the download folder.
#pragma once

#include <string>

namespace Korvane {

// 32 upper-case hexadecimal digits: the MD5 of the site id followed directly
// by the book id. It names the book's folder, so two pairs that concatenate
// to the same text share one key.
std::wstring MakeBookKey(const std::wstring& siteId, const std::wstring& storyId);

// Makes a folder that holds the user's books - the download folder, a book
// folder, a folder inside one - with each of its missing parents, all
// private to the user (0700): every way the program makes such folders
// goes through here. Folders already there keep their modes. True when the
// folder is there after.
bool MakeBookDataFolder(const std::wstring& path);

// The book's folder: download folder + key + '/'. Empty when no download
// folder is known.
std::wstring BookFolderPath(const std::wstring& siteId, const std::wstring& storyId);

// The folder of the book with that key (download folder + key + '/'),
// created when nothing exists at its path. Empty when no download folder is
// known.
std::wstring BookFolderOf(const std::wstring& bookKey);

// Name of a chapter's cached text in the book's folder: the MD5 of the
// chapter id + ".txt". A chapter id from a site never names a path itself.
std::wstring ChapterFileName(const std::wstring& chapterId);

// Name of a chapter image stored in the book's folder: the MD5 of its address.
std::wstring ImageFileName(const std::wstring& address);

// The cached text of a chapter: book folder + MD5 of the chapter id + ".txt".
// Creates the book's folder when missing. Empty when no download folder is
// known.
std::wstring ChapterTextPath(const std::wstring& siteId, const std::wstring& storyId,
                             const std::wstring& chapterId);

// The book's cover: book folder + "cover.jpg". Creates the book's folder
// when missing. Empty when no download folder is known.
std::wstring GetBookCoverPath(const std::wstring& siteId, const std::wstring& storyId);

}  // namespace Korvane
