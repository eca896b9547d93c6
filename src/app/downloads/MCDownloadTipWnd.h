// The download-finished tip ("DownloadTip" layout window): a layered pop-up
// at the work area's bottom-right corner that names the book (101) and
// offers "开始阅读" (103), "查看书架" (104) and "不再提示" (102). It fades in,
// stays six seconds (longer while the mouse is on it), fades out and closes;
// it never takes the focus. The object deletes itself when its window is
// destroyed.
#pragma once

#include <string>

#include "app/downloads/MCFadingPopup.h"

namespace Korvane {

// Controls of the "DownloadTip" layout window.
enum DownloadTipControlId : int {
    kIdDownloadTipClose = 100,
    kIdDownloadTipName = 101,
    kIdDownloadTipNever = 102,  // "不再提示"
    kIdDownloadTipRead = 103,
    kIdDownloadTipShelf = 104,
};

class MCDownloadTipWnd;

// The main window's side of the tip.
class IDownloadTip {
public:
    // The tip closes (once per tip).
    virtual void RemoveTip(MCDownloadTipWnd* tip) = 0;
    // "开始阅读".
    virtual void StartRead(const std::wstring& siteId, const std::wstring& storyId) = 0;
    // "查看书架".
    virtual void ShowShelf() = 0;

protected:
    ~IDownloadTip() = default;
};

class MCDownloadTipWnd : public MCFadingPopup {
public:
    static constexpr int kWidth = 262;
    static constexpr int kHeight = 134;
    // Seconds (ticks of the hold timer) the tip stays fully shown.
    static constexpr int kHoldTicks = 6;

    MCDownloadTipWnd(std::wstring siteId, std::wstring storyId);

    std::wstring GetWindowClassName() const override { return L"DownloadTipWnd"; }
    void OnFinalMessage(HWindow window) override;
    void Notify(ZRNotifyMsg& msg) override;
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnClose(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    // The tip's window at the bottom-right corner of the work area of the
    // owner's monitor, not shown yet; null on failure.
    HWindow CreateAtCorner(HWindow mainWindow);
    void SetSink(IDownloadTip* sink) { sink_ = sink; }

    const std::wstring& SiteId() const { return siteId_; }
    const std::wstring& StoryId() const { return storyId_; }
    int HoldCountdown() const { return countdown_; }

protected:
    unsigned HoldPeriod() const override { return 1000; }
    void RestartHold() override { countdown_ = kHoldTicks; }
    bool HoldTick() override { return --countdown_ <= 0; }
    void OnFadedOut() override { Close(); }

private:
    // "不再提示": FinishTip is written as the negation of the box.
    void StoreFinishTip();

    int countdown_ = kHoldTicks;
    std::wstring siteId_;
    std::wstring storyId_;
    IDownloadTip* sink_ = nullptr;
};

}  // namespace Korvane
