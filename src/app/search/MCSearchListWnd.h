// The keyword-suggestion drop-down under the main window's search box
// (window class "SearchListWnd", no layout resource): one row a suggestion,
// the typed part of the book name in red and its category in grey. Hovering
// or the arrow keys highlight a row and copy its book name into the search
// box; a click on a row searches for it.
//
// The drop-down never takes the focus: it is shown without activation and
// a click on it does not activate it, so typing goes on in the search box.
// The object deletes itself when its window is destroyed. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "service/MCServiceReply.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class ZRVerticalLayout;

// What the drop-down asks of the search box it belongs to.
class ISuggestionOwner {
public:
    // The box shows the book name; no new suggestions are asked for it.
    virtual void PutSuggestion(const std::wstring& bookName) = 0;
    // The box shows the book name and the search for it starts.
    virtual void SearchSuggestion(const std::wstring& bookName) = 0;

protected:
    ~ISuggestionOwner() = default;
};

class MCSearchListWnd : public ZRWindowImplBase {
public:
    static constexpr int kMinWidth = 264;
    static constexpr int kRowHeight = 26;
    static constexpr int kRowGroup = 1;

    explicit MCSearchListWnd(ISuggestionOwner& owner) : owner_(owner) {}

    std::wstring GetWindowClassName() const override { return L"SearchListWnd"; }
    void OnFinalMessage(HWindow window) override;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnSysCommand(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcActivate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    void Notify(ZRNotifyMsg& msg) override;

    // A 1 x 1 tool window at (0, 0) owned by `owner`, not shown.
    HWindow CreateFor(HWindow owner);

    // Rebuilds the rows and sizes the window with its top-left corner at
    // (x - 8, y - 2) in screen coordinates. No suggestion hides it; else it
    // is shown without activation when `show` is set, and keeps its
    // visibility otherwise.
    void ShowSuggestions(const std::vector<MCKeywordSuggestion>& suggestions, int x, int y,
                         bool show);
    void Hide();
    bool IsShown() const;

    // Moves the highlight up or down (wrapping round) and copies the row's
    // book name into the search box.
    void SelectPrevious();
    void SelectNext();
    // The highlighted row, -1 for none.
    int GetHighlighted() const;
    int GetRowCount() const;
    // A row's text as drawn (tagged text) and its plain form.
    std::wstring GetRowText(int index) const;
    const std::vector<MCKeywordSuggestion>& GetSuggestions() const { return suggestions_; }

    // The plain form of a suggestion: the book name, with " (category)" when
    // it has one.
    static std::wstring PlainForm(const MCKeywordSuggestion& suggestion);

private:
    void Select(int index);

    ZRVerticalLayout* root_ = nullptr;
    ISuggestionOwner& owner_;
    std::vector<MCKeywordSuggestion> suggestions_;
};

// The display markup of a suggestion for the typed text: the first match of
// the text in the book name (letter case ignored) in red, or the whole name
// in red when it holds none, and an empty text marks nothing; the category
// in grey behind it. Names and categories come from the service: their tag
// characters show as text.
std::wstring SuggestionMarkup(const std::wstring& bookName, const std::wstring& category,
                              const std::wstring& typed);

}  // namespace Korvane
