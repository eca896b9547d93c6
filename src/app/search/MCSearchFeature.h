// The main window's search as a feature: the search itself (MCMainSearch,
// which it offers the window and the other features), the keyword-suggestion
// drop-down fed by the service's suggestions, the result page's way back and
// its page view for the waiting and no-result states, and the upload of the
// books the user opens from the results, so that the service learns them.
//
// The engine is made when the window is created; a closing window stops the
// search (what it sent is dropped) and the engine goes once the program's
// requests have ended. Message 2043 has the engine read its sites again.
//
// The search box keeps the focus while the drop-down shows: Down and Up
// move through the suggestions, Return searches for the text in the box,
// Esc closes the drop-down.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MCMainFeature.h"
#include "app/search/MCMainSearch.h"
#include "app/search/MCSearchListWnd.h"
#include "app/web/IBookWeb.h"
#include "base/ZRLock.h"
#include "shared/MCUiRelays.h"
#include "sites/MCBook.h"
#include "ui/core/ZRUIEvents.h"

namespace Korvane {

class MCSyncFeature;
class MCFeatureHost;
struct MCSearchHit;

class MCSearchFeature : public MCMainFeature,
                        public ISuggestionOwner,
                        public IBookWeb,
                        public IBook,
                        public IMessageFilterUI {
public:
    explicit MCSearchFeature(MCSyncFeature& sync) : sync_(sync) {}
    ~MCSearchFeature() override;

    void Attach(MCFeatureHost& host) override;

    // The search for a keyword; null before Attach.
    MCMainSearch* Search() const { return search_.get(); }

    // The drop-down, null before the layout is ready and after the close.
    MCSearchListWnd* SuggestionList() const;
    // The suggestions of a reply, marked for the box's text, shown under the
    // search box while they are wanted.
    void ShowKeywordSuggestions(std::vector<MCKeywordSuggestion> suggestions);
    // The books opened from the results in this search (their information
    // and cover are fetched, then they are uploaded).
    std::size_t SearchBookCount();
    // Deletes the books of the search results.
    void ClearSearchBooks();
    // A book the user opens from this search joins its books (one per site
    // and story): its information and then its cover are fetched.
    void OpenSearchBook(const MCSearchHit& hit);
    // The drop-down hides.
    void HideSuggestions();

    // ISuggestionOwner
    void PutSuggestion(const std::wstring& bookName) override;
    void SearchSuggestion(const std::wstring& bookName) override;
    // IBookWeb (the result page's view)
    void BackPrevious(int viewId) override;
    void Search(const std::wstring& keyword, int searchType, int viewId) override;
    // IBook, on the UI thread (through the books' relay); the book may be
    // gone by then
    void OnScore(MCBook*, bool) override {}
    void OnInfo(MCBook*, bool) override {}
    void OnCover(MCBook* book, bool ok) override;
    void OnChapterList(MCBook*, bool) override {}
    void OnChaptersDone(MCBook*, bool) override {}
    void OnChapterProgress(MCBook*, int32_t, int32_t) override {}
    // IMessageFilterUI: Esc in the search box closes the drop-down.
    platform::LResult MessageHandler(std::uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam, bool& handled) override;

private:
    void OnLayoutReady();
    void OnNotify(ZRNotifyMsg& msg);
    void OnSearchBoxFocus();
    void OnSearchBoxBlur(platform::WParam focusWindow);
    void OnSearchBoxText();
    void End();
    // The search box's bottom-left corner in screen coordinates.
    platform::Point SuggestionPlace() const;

    MCSyncFeature& sync_;
    MCFeatureHost* host_ = nullptr;
    std::unique_ptr<MCMainSearch> search_;
    MCSearchListWnd* list_ = nullptr;
    HWindow listWindow_ = nullptr;
    bool filterAdded_ = false;
    // Set by the text the user types, cleared when a search starts: the
    // suggestions that arrive then are shown.
    bool suggestionsWanted_ = true;
    // The box's text as the drop-down last put it: its change asks for no
    // suggestions.
    std::wstring putText_;

    // The books' calls reach the feature through it; it outlives the books
    // that call it.
    MCBookRelay bookRelay_{this};
    ZRLock searchBooksLock_;
    std::vector<std::unique_ptr<MCBook>> searchBooks_;
};

}  // namespace Korvane
