// The book-update pop-up ("PopupForm" layout window): after a shelf check
// that found new chapters it slides up from the bottom-right corner of the
// work area with the first updated book (cover 101, name 102, latest
// chapter 103) and button 104 "查看书架"; it slides down and hides five
// seconds after the mouse left it. It never takes the focus. The object
// deletes itself when its window is destroyed.
#pragma once

#include <string>
#include <vector>

#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

// Controls of the "PopupForm" layout window.
enum UpdateTipControlId : int {
    kIdUpdateTipClose = 100,
    kIdUpdateTipCover = 101,
    kIdUpdateTipName = 102,
    kIdUpdateTipChapter = 103,
    kIdUpdateTipShowShelf = 104,
};

class MCUpdateTipWnd;

// The main window's side of the pop-up.
class IUpdateTip {
public:
    // "查看书架": the main window comes up on its bookshelf page.
    virtual void ShowShelf(MCUpdateTipWnd* tip, const std::wstring& siteId,
                           const std::wstring& storyId) = 0;

protected:
    ~IUpdateTip() = default;
};

class MCUpdateTipWnd : public ZRWindowImplBase {
public:
    static constexpr std::uintptr_t kTimerSlideIn = 1001;
    static constexpr std::uintptr_t kTimerSlideOut = 1002;
    static constexpr std::uintptr_t kTimerWatch = 1003;

    struct Entry {
        std::wstring siteId, storyId, bookName, coverImage, latestChapter;
    };

    std::wstring GetWindowClassName() const override { return L"UpdateTipWnd"; }
    void OnFinalMessage(HWindow window) override;
    void Notify(ZRNotifyMsg& msg) override;
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnTimer(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;

    // A hidden top-most tool window without an owner; null on failure.
    HWindow CreateHidden();
    void SetSink(IUpdateTip* sink) { sink_ = sink; }

    void ClearUpdates();
    void AddUpdate(const std::wstring& siteId, const std::wstring& storyId,
                   const std::wstring& bookName, const std::wstring& coverImage,
                   const std::wstring& latestChapter);
    // Fills the window from the current entry (the first of the check).
    void ShowCurrentUpdate();
    // Shows the window with no height at the work area's bottom-right
    // corner, without activating it, and starts growing it.
    void SlideIn();

    const std::vector<Entry>& Entries() const { return entries_; }
    const std::wstring& ShownSiteId() const { return shownSiteId_; }
    const std::wstring& ShownStoryId() const { return shownStoryId_; }
    bool IsSlideOutArmed() const { return slideOut_; }

private:
    void Hide();
    void OnSlideInTick();
    void OnWatchTick();
    void SlideOut();

    std::vector<Entry> entries_;
    int current_ = -1;
    std::wstring shownSiteId_;
    std::wstring shownStoryId_;
    IUpdateTip* sink_ = nullptr;
    bool slideOut_ = false;
};

// The cover image text of an updated book: its cover file when there is
// one, else the built-in cover.
std::wstring UpdateTipCover(const std::wstring& siteId, const std::wstring& storyId);

}  // namespace Korvane
