// One book of the bookshelf grid: its cover (the book's cover file, else a
// drawn cover with the title), its name cut to the cover's width, a download
// overlay or the update badge, and an action bar (open, download and export,
// delete) shown while the mouse is on the cover. The item reports the user's
// actions to the window as notifications 30-34.
#pragma once

#include <string>

#include "app/shelf/MCShelfIds.h"
#include "database/MCBookRecords.h"
#include "ui/core/ZRLayouts.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {

class ZRButton;
class ZRHorizontalLayout;

class MCBookShelfItem : public ZRVerticalLayout {
public:
    static constexpr int kClassId = UICLASS_BOOKSHELFITEM;
    // The timer that repaints a downloading item.
    static constexpr int kProgressTimer = 8196;
    // Widest caption under the cover, in pixels.
    static constexpr int kCaptionWidth = 95;

    explicit MCBookShelfItem(const MCShelfBookRecord& record);
    ~MCBookShelfItem() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void OnMouseEnter(ZREventMsg& event) override;
    void OnMouseLeave(ZREventMsg& event) override;
    void OnSetFocus(ZREventMsg& event) override;
    void OnKillFocus(ZREventMsg& event) override;
    void OnTimer(ZREventMsg& event) override;
    void OnLButtonDblClk(ZREventMsg& event) override;
    void OnKeyDown(ZREventMsg& event) override;
    bool Activate(ZREventMsg& event) override;
    void PaintBkImage(platform::DeviceContext& dc) override;
    void PaintText(platform::DeviceContext& dc) override;
    void Init() override;

    const MCShelfBookRecord& Record() const { return record_; }
    MCShelfBookRecord& Record() { return record_; }
    const std::wstring& GetBookKey() const { return bookKey_; }
    std::wstring GetCategory() const { return record_.StoryCategory; }

    int GetDownState() const { return downState_; }
    void SetDownState(int state) { downState_ = state; }
    float GetProgress() const { return progress_; }
    void SetProgress(float percent) { progress_ = percent; }

    ZRHorizontalLayout* GetActionBar() const { return bar_; }
    ZRButton* GetOpenButton() const { return openButton_; }
    ZRButton* GetExportButton() const { return exportButton_; }
    ZRButton* GetDeleteButton() const { return deleteButton_; }

    // The caption under the cover: the longest start of the name no wider
    // than kCaptionWidth in the window's default font, without an ellipsis.
    // Measured once, at the first paint or the first call.
    const std::wstring& Caption();
    // The cover file of the book, whether it could be drawn (after a paint).
    bool HasCoverImage() const { return cover_ != nullptr; }
    // Reads the cover file again at the next paint (it arrived or changed).
    void ReloadCover();

private:
    void Notify(int type);
    void LoadCover();

    MCShelfBookRecord record_;
    std::wstring bookKey_;
    ZRHorizontalLayout* bar_ = nullptr;
    ZRButton* exportButton_ = nullptr;
    ZRButton* openButton_ = nullptr;
    ZRButton* deleteButton_ = nullptr;
    int downState_ = kDownDone;
    float progress_ = 0.0f;
    bool captionFitted_ = false;
    bool coverLoaded_ = false;
    ZRImagePtr cover_;
};

}  // namespace Korvane
