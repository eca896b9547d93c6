#include "service/ResourcePack.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "base/zip/ZRZip.h"
#include "platform/core/FileSystem.h"
#include "platform/core/OwnPages.h"

namespace Korvane {
namespace {

constexpr uint32_t kMaxVersionBytes = 16;

const wchar_t* TypeName(int typeCode) {
    switch (typeCode) {
        case kPackCss:
            return L"CSS";
        case kPackImage:
            return L"IMG";
        case kPackScript:
            return L"JS";
        case kPackModel:
            return L"MODEL";
        default:
            return L"RT_HTML";
    }
}

// "version", or a type name, '/' and decimal digits.
bool IsPackEntryName(const std::wstring& name) {
    if (name == L"version") return true;
    const std::size_t slash = name.find(L'/');
    if (slash == std::wstring::npos || slash + 1 == name.size() || name.size() - slash > 10) {
        return false;
    }
    const std::wstring type = name.substr(0, slash);
    if (type != L"CSS" && type != L"IMG" && type != L"JS" && type != L"MODEL" &&
        type != L"RT_HTML") {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(slash) + 1, name.end(),
                       [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The folder an asset group goes to below the data folder.
std::wstring GroupFolder(int typeCode, const std::wstring& dataFolder) {
    switch (typeCode) {
        case kPackImage:
            return dataFolder + L"img/";
        case kPackCss:
            return dataFolder + L"css/";
        case kPackScript:
            return dataFolder + L"js/";
        default:
            return dataFolder + L"model/";
    }
}

// Pages go to the model folder; images, style sheets and scripts are none.
bool IsPage(int typeCode) {
    return typeCode != kPackImage && typeCode != kPackCss && typeCode != kPackScript;
}

}  // namespace

std::wstring PackEntryName(int typeCode, int id) {
    return std::wstring(TypeName(typeCode)) + L"/" + IntToWString(id);
}

MCResourcePack::~MCResourcePack() {
    Close();
}

void MCResourcePack::Close() {
    if (handle_) CloseZipReader(handle_);
    handle_ = nullptr;
    names_.clear();
}

bool MCResourcePack::Open(const std::wstring& path) {
    Close();
    if (!platform::IsRegularFile(path)) return false;
    ZRZipHandle* handle = ZipOpenForRead(path);
    if (!handle) return false;
    ZRZipItem item;
    std::vector<std::wstring> names;
    bool ok = GetZipItem(handle, -1, &item) == kZipOk;
    const int count = ok ? item.index : 0;
    uint64_t total = 0;
    for (int i = 0; ok && i < count; ++i) {
        ok = GetZipItem(handle, i, &item) == kZipOk && IsPackEntryName(item.name) &&
             (item.attributes & kZipAttrDirectory) == 0 &&
             item.uncompressedSize <= kMaxPackAssetBytes;
        total += item.uncompressedSize;
        ok = ok && total <= kMaxPackBytes;
        if (ok) names.push_back(item.name);
    }
    if (!ok) {
        CloseZipReader(handle);
        return false;
    }
    handle_ = handle;
    names_ = std::move(names);
    return true;
}

bool MCResourcePack::ExtractEntry(const std::wstring& name, const std::wstring& targetPath,
                                  uint32_t maxBytes) {
    if (!handle_ || targetPath.empty()) return false;
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) return false;
    const int index = static_cast<int>(it - names_.begin());
    ZRZipItem item;
    if (GetZipItem(handle_, index, &item) != kZipOk) return false;
    if (item.uncompressedSize == 0 || item.uncompressedSize > maxBytes) return false;
    const std::wstring folder = GetFolderOfPath(targetPath, NameAlone::GivesEmpty);
    std::wstring temp;
    if (folder.empty() || !platform::CreateUniqueFile(folder, L".pack~", temp)) return false;
    const bool ok =
        UnzipItem(handle_->reader, index, temp) == kZipOk && platform::RenamePath(temp, targetPath);
    if (!ok) platform::RemoveFile(temp);
    return ok;
}

int32_t MCResourcePack::Version() {
    std::wstring temp;
    if (!platform::CreateUniqueFile(platform::TempFolder(), L"tomel-pack-", temp)) return 0;
    std::string text;
    const bool ok = ExtractEntry(L"version", temp, kMaxVersionBytes) &&
                    platform::ReadWholeFile(temp, text, kMaxVersionBytes);
    platform::RemoveFile(temp);
    if (!ok) return 0;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    return static_cast<int32_t>(std::stol(text));
}

bool MCResourcePack::Extract(int typeCode, int id, const std::wstring& targetPath) {
    return ExtractEntry(PackEntryName(typeCode, id), targetPath, kMaxPackAssetBytes);
}

int32_t GetPackVersion(const std::wstring& path) {
    MCResourcePack pack;
    return pack.Open(path) ? pack.Version() : 0;
}

bool ExtractPackResource(MCResourcePack& pack, int id, const std::wstring& targetPath,
                         int typeCode) {
    return pack.Extract(typeCode, id, targetPath);
}

void ExtractResourcePackAt(const std::wstring& packPath, const std::wstring& dataFolder) {
    MCResourcePack pack;
    if (dataFolder.empty() || !pack.Open(packPath)) return;
    const std::wstring data = WithTrailingSlash(dataFolder);
    for (const MCPackAsset& asset : PackAssets()) {
        const std::wstring target = GroupFolder(asset.TypeCode, data) + asset.File;
        platform::MakeDirectoryTree(GetFolderOfPath(target, NameAlone::GivesEmpty));
        if (ExtractPackResource(pack, asset.Id, target, asset.TypeCode) && IsPage(asset.TypeCode)) {
            platform::AddOwnPage(target);
        }
    }
}

void ExtractResourcePack() {
    ExtractResourcePackAt(GetResourcePackPath(), GetDataFolder());
}

void OwnPackPagesAt(const std::wstring& dataFolder) {
    if (dataFolder.empty()) return;
    const std::wstring data = WithTrailingSlash(dataFolder);
    for (const MCPackAsset& asset : PackAssets()) {
        if (IsPage(asset.TypeCode))
            platform::AddOwnPage(GroupFolder(asset.TypeCode, data) + asset.File);
    }
}

void OwnPackPages() {
    OwnPackPagesAt(GetDataFolder());
}

bool CheckInstallFilesAt(const std::wstring& programFolder, const std::wstring& dataFolder) {
    const std::wstring program = WithTrailingSlash(programFolder);
    const std::wstring data = WithTrailingSlash(dataFolder);
    if (program.empty() || data.empty() || !FileExists(program + L"tomelreader")) return false;
    const std::wstring database = data + L"idata.dll";
    const std::wstring templateDatabase = program + L"idata.dll";
    if (!FileExists(database) && FileExists(templateDatabase)) {
        CopyFileNoOverwrite(templateDatabase, database);
    }
    const std::wstring pack = program + L"BookResource.dll";
    if (!FileExists(database) || !FileExists(pack)) return false;
    ExtractResourcePackAt(pack, data);
    return true;
}

bool CheckInstallFiles() {
    return CheckInstallFilesAt(GetProgramFolder(), GetDataFolder());
}

bool InstallResourcePackAt(const std::wstring& candidatePath, const std::wstring& installedPath,
                           const std::wstring& dataFolder) {
    const int32_t offered = GetPackVersion(candidatePath);
    const int32_t installed = GetPackVersion(installedPath);
    bool done = false;
    if (installed < offered) {
        // Beside the installed pack, then one rename over it.
        std::wstring temp;
        if (platform::CreateUniqueFile(GetFolderOfPath(installedPath, NameAlone::GivesEmpty),
                                       L".BookResource~", temp)) {
            platform::RemoveFile(temp);
            done = platform::CopyFileNoOverwrite(candidatePath, temp) &&
                   GetPackVersion(temp) == offered && platform::RenamePath(temp, installedPath);
            if (!done) platform::RemoveFile(temp);
        }
        if (done) ExtractResourcePackAt(installedPath, dataFolder);
    }
    platform::MakeWritable(candidatePath);
    platform::RemoveFile(candidatePath);
    return done;
}

bool InstallResourcePack(const std::wstring& candidatePath) {
    return InstallResourcePackAt(candidatePath, GetResourcePackPath(), GetDataFolder());
}

}  // namespace Korvane
