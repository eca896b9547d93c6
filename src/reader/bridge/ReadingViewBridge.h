// The reading view's window.external and the texts its pages receive. The
// bridge answers 41 names, matched in a fixed order without regard to case
// over the length of the shorter text, and only for the view's own pages (or
// those its owner trusts); an answer runs one of the view's public
// operations or reads the stored reading settings. It keeps the chapter
// page's texts, read from a chapter's cached page, and the contents page's,
// read from the book's list page, and hands them to the pages' functions.
// UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/hosting/ZRActiveX.h"

namespace Korvane {

class ITomelReaderWeb;
class ZRTomelReaderWeb;

class ReadingViewBridge {
public:
    explicit ReadingViewBridge(ZRTomelReaderWeb& view);
    ReadingViewBridge(const ReadingViewBridge&) = delete;
    ReadingViewBridge& operator=(const ReadingViewBridge&) = delete;

    // ---- window.external
    bool GetIdOfName(const std::wstring& name, int* id) const;
    std::int32_t Invoke(int id, const std::vector<ZRScriptValue>& arguments, ZRScriptValue* result);
    // The page shown is one of ours that may use the bridge.
    bool IsOwnPage() const;
    // Pages other than ours that the bridge answers; none when empty.
    void SetTrustsPage(std::function<bool(const std::wstring&)> trusts);

    // ---- the chapter page ("content.html")
    // Reads the texts of a chapter's cached page, the zoom step with them.
    void ReadChapterPage(const std::wstring& path, int zoom);
    // Hands the chapter's texts to the page's readbook.
    void CallReadbook();
    // The chapter page is ready: it gets the texts read unless it took them
    // with its ready call.
    void CallReadbookUnlessTaken();
    // The page's ready call is over.
    void EndReadyCall();
    // The arguments of the page's readbook as a JSON array when the chapter
    // page may take the chapter's texts at once (they are read and no
    // loading message is due); empty otherwise.
    std::wstring ChapterForPageJson() const;
    // The chapter's name and text as the chapter page receives them.
    const std::wstring& ChapterName() const { return pageChapterName_; }
    const std::wstring& Content() const { return pageContent_; }

    // ---- the contents page ("list2.html")
    // Reads the texts of the book's list page.
    void ReadListPage(const std::wstring& path);
    // Hands them to the page with the chapter to mark as read and those
    // opened so far.
    void CallListReadbook(const std::wstring& storedChapter,
                          const std::vector<std::wstring>& openedChapterIds);

    // The reading settings as one JSON object (the chapter page's first
    // read).
    static std::wstring ReadingSettingsJson();

private:
    // One call of the page's window.external.
    struct Call;
    // Answers the call; false when its arguments are not of the kinds it
    // takes.
    using Handler = bool (*)(ZRTomelReaderWeb& view, Call& call);
    // A call the view's owner answers by itself; none without an owner.
    template <void (ITomelReaderWeb::*Operation)()>
    static bool ToOwner(ZRTomelReaderWeb& view, Call& call);
    // The page's operations by dispatch id; a name without one is not there.
    static const std::map<int, Handler>& Handlers();

    ZRTomelReaderWeb& view_;
    std::function<bool(const std::wstring&)> TrustsPage;
    std::wstring pageChapterName_, pageContent_;
    std::wstring PageUpdateTime, PageAuthor, PageZoom, PageSiteName;
    std::wstring ListTitle, ListContent, ListAuthor, ListSiteName;
    bool pageTexts_ = false;        // Page* hold a chapter read from its file
    bool pageTookChapter_ = false;  // the page took them with its ready call
};

}  // namespace Korvane
