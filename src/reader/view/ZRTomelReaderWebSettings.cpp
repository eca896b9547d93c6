// The reading settings the owner changes through the view: each is stored,
// then told to the page shown.
#include "database/MCBookDataBase.h"
#include "reader/PageText.h"
#include "reader/view/ZRTomelReaderWeb.h"

namespace Korvane {

namespace {

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

}  // namespace

void ZRTomelReaderWeb::SetSpeed(const std::wstring& value) {
    Db().SetSpeed(value);
    // The local page has no bridge to read the speed from.
    CallPage(L"changeSpeed",
             IsLocalFileMode() ? std::vector<std::wstring>{value} : std::vector<std::wstring>{});
}
void ZRTomelReaderWeb::SetScrollPageWaitTime(const std::wstring& value) {
    Db().SetScrollPageWaitTime(value);
}
void ZRTomelReaderWeb::SetFontSize(const std::wstring& value) {
    Db().SetFontSize(value);
    CallPage(L"changeFontsize", {value, L"0"});
}
void ZRTomelReaderWeb::SetFontName(const std::wstring& value) {
    Db().SetFontName(value);
    CallPage(L"changeFontfamily", {value, L"0"});
}
void ZRTomelReaderWeb::SetColorType(const std::wstring& value) {
    Db().SetColorType(value);
    CallPage(L"changetheme", {value, L"0"});
}
void ZRTomelReaderWeb::SetBkColor(const std::wstring& value) {
    Db().SetBkColor(value);
    CallPage(L"changeBackColor", {ArgbTextToCss(value), L"0"});
}
void ZRTomelReaderWeb::SetBkImage(const std::wstring& value) {
    Db().SetBkImage(value);
    CallPage(L"changeBgImg", {value, L"0"});
}
void ZRTomelReaderWeb::SetFontColor(const std::wstring& value) {
    Db().SetFontColor(value);
    CallPage(L"changeFontColor", {ArgbTextToCss(value), L"0"});
}
void ZRTomelReaderWeb::SetRowSpace(const std::wstring& value) {
    Db().SetRowSpace(value);
    CallPage(L"changeRowSpace", {value, L"0"});
}
void ZRTomelReaderWeb::SetContentWidth(const std::wstring& value) {
    Db().SetContentWidth(value);
    CallPage(L"changeTxtWidth", {value, L"0"});
}
void ZRTomelReaderWeb::SetMuluShow(const std::wstring& value) {
    Db().SetMuluShow(value);
    CallPage(L"changelist", {value});
}
void ZRTomelReaderWeb::Sort() {
    CallPage(L"sort", {});
}

}  // namespace Korvane
