// The store's start pages in the main window: the ranking (view 132), the
// categories (view 133) and the search index (view 281). When the layout is
// ready the views get this feature as their owner; each loads its page from
// the data folder's "model" folder when it is first shown (the search index
// at once, the others when their store tab is chosen), so that the page
// shown at start never shares the start with pages nobody sees yet. Their
// page calls become the window's searches.
//
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "app/MCMainFeature.h"
#include "app/web/IBookWeb.h"

namespace Korvane {

class MCBookWeb;
class ZRTomelWnd;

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
    void GotoBook(const std::wstring& bookName, const std::wstring& storyId,
                  const std::wstring& newestChapter, int searchType, int viewId) override;

    // The option the result page returns to (217, 251) or 161; 0 for none.
    int GetReturnOption() const { return returnOption_; }
    bool IsCategoryPageShown() const { return categoryPageShown_; }
    // Shows the store page of view 281, 132 or 133 and hides the others;
    // its page loads at its first showing.
    void ShowStoreView(int viewId);
    // Whether the view was given its page.
    bool IsViewLoaded(int viewId) const;

private:
    void InitViews();
    void LoadView(int viewId);
    MCBookWeb* View(int id) const;
    void SelectOption(int id);

    ZRTomelWnd* window_ = nullptr;
    int returnOption_ = 0;
    bool categoryPageShown_ = false;
    std::vector<int> loadedViews_;
};

}  // namespace Korvane
