// What a start-page view (MCBookWeb) asks of the window that hosts it; the
// main window answers. Every operation does nothing unless a host overrides it. Calls arrive on the
// UI thread, from a page's window.external.
#pragma once

#include <string>

namespace Korvane {

class IBookWeb {
public:
    // The page asks to go back; viewId is the calling view's control id.
    virtual void BackPrevious(int /*viewId*/) {}
    // searchType 0: the keyword as typed; 1: keyword and extra words joined
    // with "+".
    virtual void Search(const std::wstring& /*keyword*/, int /*searchType*/, int /*viewId*/) {}
    // Three integers, in the page's order.
    virtual void CategoryHtml(int /*a*/, int /*b*/, int /*c*/) {}
    virtual void GotoUrl(const std::wstring& /*path*/) {}
    virtual void GotoBook(const std::wstring& /*bookName*/, const std::wstring& /*storyId*/,
                          const std::wstring& /*newestChapter*/, int /*searchType*/,
                          int /*viewId*/) {}

protected:
    ~IBookWeb() = default;
};

}  // namespace Korvane
