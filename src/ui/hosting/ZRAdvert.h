// An advertisement slot: a container holding a Flash player (an embedded
// object that cannot be created on this platform, so it stays empty) and a
// picture with a close button. A click in the slot is reported to the window
// with message 1034; the close button hides the slot. The parts are made
// with the advert, start hidden and join the tree on the first Init with a
// paint manager; showing them and giving them content is up to the program.
#pragma once

#include <cstdint>

#include "platform/gui/Messages.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {

class ZRActiveX;
class ZRButton;
class ZRPicture;

// Posted to the window (wParam 0, lParam 0) when the advert is clicked.
inline constexpr std::uint32_t WM_UI_ADVERTCLICK = platform::WM_USER + 10;

class ZRAdvert : public ZRContainer {
public:
    ZRAdvert();
    ~ZRAdvert() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    // Joins the parts to the tree (once; nothing without a paint manager).
    void Init() override;
    // A click on the close button hides the advert; any other click posts
    // 1034 to the window. No click notification.
    bool Activate(ZREventMsg& event) override;
    // Passed to the Flash player too; the children's own visibility stays.
    void SetVisible(bool visible) override;

    ZRPicture* GetPicture() const { return picture_; }
    ZRActiveX* GetFlash() const { return flash_; }
    ZRButton* GetCloseButton() const { return closeButton_; }

private:
    ZRPicture* picture_;
    ZRActiveX* flash_;
    ZRButton* closeButton_;
    bool joined_ = false;
};

}  // namespace Korvane
