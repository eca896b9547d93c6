// The resource pack "BookResource.dll" of the program folder and the
// installation check.
//
// The pack is data, never code: a ZIP archive whose entry "version" holds
// the pack version (decimal) and whose other entries are the page assets
// named by type and id: "CSS/<id>", "IMG/<id>", "JS/<id>", "MODEL/<id>",
// "RT_HTML/<id>". A pack holding any other name (a "../" name included) is
// refused. The assets are copied into the data folder, where the pages load
// them from: images to "img/" (some to "img/bangdan/"), style sheets to
// "css/", scripts to "js/", pages to the model folder.
//
// The functions that name no paths work on the installation: the pack of
// the program folder and the user's data folder. Their "...At" forms take
// the paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane {

struct ZRZipHandle;

// Resource type codes of the loader.
inline constexpr int kPackCss = 1;
inline constexpr int kPackImage = 2;
inline constexpr int kPackScript = 3;
inline constexpr int kPackModel = 4;
inline constexpr int kPackHtml = 5;  // any other code names "RT_HTML" too

// One asset of the pack: type code, id and its file below the group's
// target folder.
struct MCPackAsset {
    int TypeCode;
    int Id;
    const wchar_t* File;
};
// Every asset, by group (images, style sheets, scripts, pages) in id order.
const std::vector<MCPackAsset>& PackAssets();

// The archive entry name of an asset: "CSS/142".
std::wstring PackEntryName(int typeCode, int id);

// Bounds of a pack, on the sizes its directory declares. The assets of the
// pack are small (the largest page asset, a minified script, is under
// 100 KiB; the whole pack unpacks to well under 1 MiB): 4 MiB for one entry
// and 32 MiB for all together leave a wide margin and keep an archive that
// unpacks to gigabytes off the disk.
inline constexpr uint32_t kMaxPackAssetBytes = 4u << 20;
inline constexpr uint64_t kMaxPackBytes = 32u << 20;

// An open pack. Opening checks the whole directory: a file that is not a
// ZIP archive, that holds a name other than "version" and TYPE/<digits>, or
// an entry or a total past the bounds above, is not a pack.
class MCResourcePack {
public:
    MCResourcePack() = default;
    ~MCResourcePack();
    MCResourcePack(const MCResourcePack&) = delete;
    MCResourcePack& operator=(const MCResourcePack&) = delete;

    bool Open(const std::wstring& path);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // The version entry; 0 when it is missing or not a decimal number.
    int32_t Version();
    // Writes one asset to `targetPath` (through a temporary file in its
    // folder and a rename, so a page never sees half a file). False when the
    // asset is missing, empty or larger than kMaxPackAssetBytes, the path is
    // empty or the write fails.
    bool Extract(int typeCode, int id, const std::wstring& targetPath);

private:
    bool ExtractEntry(const std::wstring& name, const std::wstring& targetPath, uint32_t maxBytes);
    ZRZipHandle* handle_ = nullptr;
    std::vector<std::wstring> names_;
};

// The pack version of a file: 0 when the file does not exist, is not a pack
// or has no version.
int32_t GetPackVersion(const std::wstring& path);

// Writes asset (type code, id) of an open pack to a file.
bool ExtractPackResource(MCResourcePack& pack, int id, const std::wstring& targetPath,
                         int typeCode);

// Copies every asset of the pack into the data folder (folders made when
// missing, files overwritten); a missing asset is skipped. Nothing happens
// when there is no pack. Each page it writes becomes one of the process's
// own pages (platform/core/OwnPages.h), which the page bridge answers.
void ExtractResourcePack();
void ExtractResourcePackAt(const std::wstring& packPath, const std::wstring& dataFolder);

// Names the pack's pages below the data folder as the process's own pages
// without extracting anything: for the reader, which shows the pages the
// main program put in place.
void OwnPackPages();
void OwnPackPagesAt(const std::wstring& dataFolder);

// The install check at start: the reader program must exist; a missing user
// database is copied from the program folder's template (never
// overwriting); when the user database and the pack exist the assets are
// extracted and the check passes.
bool CheckInstallFiles();
bool CheckInstallFilesAt(const std::wstring& programFolder, const std::wstring& dataFolder);

// Installs a downloaded pack when its version is higher than the installed
// one: it replaces the installed pack in one rename (a failure leaves the
// installed pack as it was) and its assets are extracted. The candidate is
// deleted in every case. True when the pack was installed.
bool InstallResourcePack(const std::wstring& candidatePath);
bool InstallResourcePackAt(const std::wstring& candidatePath, const std::wstring& installedPath,
                           const std::wstring& dataFolder);

}  // namespace Korvane
