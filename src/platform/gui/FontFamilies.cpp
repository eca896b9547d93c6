#include "platform/gui/FontFamilies.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>

#include "platform/core/Text.h"

namespace Korvane::platform {
namespace {

// The families of the fonts that match the pattern (all fonts when empty).
std::set<std::wstring> Families(FcPattern* pattern) {
    std::set<std::wstring> out;
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    if (!fonts) return out;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family) {
            out.insert(Utf8ToWide(reinterpret_cast<const char*>(family)));
        }
    }
    FcFontSetDestroy(fonts);
    return out;
}

}  // namespace

std::vector<std::wstring> ListFontFamiliesChineseFirst() {
    if (!FcInit()) return {};
    FcPattern* chinese = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(chinese, FC_LANG, langs);
    FcLangSetDestroy(langs);
    const std::set<std::wstring> first = Families(chinese);
    FcPatternDestroy(chinese);
    FcPattern* any = FcPatternCreate();
    const std::set<std::wstring> all = Families(any);
    FcPatternDestroy(any);

    std::vector<std::wstring> out(first.begin(), first.end());
    for (const std::wstring& family : all) {
        if (!first.count(family)) out.push_back(family);
    }
    return out;
}

}  // namespace Korvane::platform
