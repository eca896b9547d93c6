// The store's start pages in the main window: today's ranking (option 217,
// view 132), the categories (option 251, view 133) and the search index
// (option 161, view 281). The selected option's view shows; the others are
// hidden. When the layout is ready the views get this feature as their owner;
// each loads its page from the data folder's "model" folder when it first
// shows, so that at start only the page on screen competes with the window.
// Each page reads its lists from the service's static address, which it is
// handed when it has loaded. Their page calls become the window's searches
// (the way back from the results leads to the page that searched), a book
// clicked on a page opens in the reader;
// a page's request to the service (gotoUrl) is answered to the ranking page
// through its "successCallback", or its failure through "failCallback" with
// the path. The category page, at its first paint, is told to show its first
// category ("link" 0, 0, 1); it reads every list from the static address,
// and is told the address (an empty one when the service gave none) when it
// comes after the page has loaded.
//
// UI thread only.
#pragma once

#include <string>

#include "app/MCMainFeature.h"
#include "app/web/IBookWeb.h"
#include "app/web/MCPageRequest.h"

namespace Korvane {

class MCBookWeb;
class MCFeatureHost;

// Options of the main window's store pages.
inline constexpr int kIdSearchIndexOption = 161;
inline constexpr int kIdCategoryOption = 251;

class MCStorePages : public MCMainFeature, public IBookWeb {
public:
    void Attach(MCFeatureHost& host) override;

    // ---- IBookWeb
    void BackPrevious(int viewId) override;
    void Search(const std::wstring& keyword, int searchType, int viewId) override;
    void CategoryHtml(int a, int b, int c) override;
    // The path goes to the service (the request still running is retired).
    void GotoUrl(const std::wstring& path) override;
    // A book of a page: searched for as Search does, and opened in the
    // reader as a book of the default site found by that search.
    void GotoBook(const std::wstring& bookName, const std::wstring& storyId,
                  const std::wstring& newestChapter, int searchType, int viewId) override;

    bool IsCategoryPageShown() const { return categoryPageShown_; }
    // The view of a store option; 0 for another control.
    static int ViewOfOption(int optionId);
    // The view of the selected option shows (its page loaded when it shows
    // for the first time); the other views are hidden.
    void ShowSelectedView();
    // Whether the view was given its page.
    bool IsViewLoaded(int viewId) const;
    MCPageRequest& PageRequest() { return pageRequest_; }

private:
    void InitViews();
    // The selected store option (the first when none is).
    int SelectedOption() const;
    // Whether the selected option's view has made its web view.
    bool SelectedViewHasEngine() const;
    MCBookWeb* View(int id) const;
    void SelectOption(int id);
    bool IsSelected(int optionId) const;
    // A page request's reply: the ranking page gets it.
    void OnPageReply(const std::wstring& reply);
    // A page request that failed: the ranking page hears its path.
    void OnPageFailure(const std::wstring& path);

    MCFeatureHost* host_ = nullptr;
    bool categoryPageShown_ = false;
    // The views whose page was asked for.
    bool loaded_[3] = {};
    MCPageRequest pageRequest_;
};

}  // namespace Korvane
