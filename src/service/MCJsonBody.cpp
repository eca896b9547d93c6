#include "service/MCJsonBody.h"

#include "base/Strings.h"
#include "base/UrlCoding.h"
#include "platform/core/JsonQuote.h"

namespace Korvane {
namespace {

std::string Decimal(std::int64_t value) {
    return std::to_string(value);
}

}  // namespace

void MCJsonBody::SetText(const std::string& name, const std::wstring& value) {
    members_[name] = platform::JsonQuoteKeepingBackslashes(EscapeUnicode(value));
}

void MCJsonBody::SetDecimalText(const std::string& name, std::int64_t value) {
    members_[name] = platform::JsonQuoteKeepingBackslashes(Decimal(value));
}

void MCJsonBody::SetFlag(const std::string& name, bool value) {
    members_[name] = value ? "true" : "false";
}

void MCJsonBody::SetInteger(const std::string& name, std::int64_t value) {
    members_[name] = Decimal(value);
}

std::string MCJsonBody::Write() const {
    std::string out = "{";
    bool first = true;
    for (const auto& [name, value] : members_) {
        if (!first) out += ',';
        first = false;
        out += platform::JsonQuoteKeepingBackslashes(name);
        out += ':';
        out += value;
    }
    out += "}\n";
    return out;
}

std::wstring MCJsonBody::Encode() const {
    const std::string text = Write();
    return UrlEncodeText(std::wstring(text.begin(), text.end()), true);
}

std::wstring StoryStateText(std::int32_t storyState) {
    return storyState == 0 ? L"已完结" : L"连载中";
}

MCJsonBody MakeCategoryData(const MCCategoryRecord& category) {
    MCJsonBody body;
    body.SetText("Guid", category.ID);
    body.SetText("Name", category.CategoryName);
    body.SetInteger("Index", category.CategoryIndex);
    return body;
}

MCJsonBody MakeHistoryRecordData(const MCBookRecord& book) {
    MCJsonBody body;
    body.SetDecimalText("AddShelfTime", book.AddShelfTime);
    body.SetText("CategoryName", book.StoryCategory);
    body.SetFlag("HaveUpdate", book.HaveUpdate);
    body.SetFlag("InHistory", book.InHistory);
    body.SetFlag("InShelf", book.InShelf);
    body.SetText("StoryClass", book.StoryClass);
    body.SetText("StoryState", StoryStateText(book.StoryState));
    body.SetText("StoryVolumnURLFromHome", book.StoryVolumnURLFromHome);
    body.SetDecimalText("UpdateTime", book.UpdateTime);
    body.SetDecimalText("VScrollBarPos", book.VScrollBarPos);
    body.SetText("bookid", book.StoryID);
    body.SetText("guid", book.ID);
    body.SetText("lastchapterid", book.ReadChapterID);
    body.SetText("lastchaptertitle", book.ReadChapterName);
    body.SetDecimalText("readtime", book.ReadTime);
    body.SetText("siteid", book.SiteID);
    return body;
}

MCJsonBody MakeShelfRecordData(const MCBookRecord& book) {
    MCJsonBody body;
    body.SetDecimalText("AddTime", book.AddShelfTime);
    body.SetText("CategoryName", book.StoryCategory);
    body.SetText("Guid", book.ID);
    body.SetFlag("HaveUpdate", book.HaveUpdate);
    body.SetText("LastArticleInfo", book.StoryLastInfo);
    body.SetDecimalText("ReadTime", book.ReadTime);
    body.SetText("SiteName", book.SiteName);
    body.SetText("StoryAuthor", book.StoryAuthor);
    body.SetText("StoryClass", book.StoryClass);
    body.SetText("StoryCoverPic", book.StoryPic);
    body.SetText("StoryName", book.StoryName);
    body.SetText("StoryState", StoryStateText(book.StoryState));
    body.SetDecimalText("UpdateTime", book.UpdateTime);
    return body;
}

MCJsonBody MakeReadingSettingsData(const MCReadingSettings& settings) {
    MCJsonBody body;
    body.SetText("colortype", settings.ColorType);
    body.SetText("fontname", settings.FontName);
    body.SetText("fontsize", settings.FontSize);
    body.SetText("pagetruntime", settings.ScrollPageWaitTime);
    body.SetText("scrollspeed", settings.Speed);
    return body;
}

}  // namespace Korvane
