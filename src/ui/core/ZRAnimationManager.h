// Timer-driven animations of the controls of one window. An animation never
// moves pixels itself: each tick rewrites one key of the control's animation
// state string and invalidates the control, whose painters read it back.
// The programs use one kind, rolling text (kind UIANIM_ROLLTEXT): the
// "rolltext" offset grows by one pixel every 50 ms.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "platform/gui/Messages.h"

namespace Korvane {

class ZRControl;
class ZRPaintManager;

struct ZRAnimationRecord {
    ZRControl* control = nullptr;
    int timerId = 0;
    int interval = 0;
    platform::HWindow window = nullptr;
    int kind = 0;
    int stepCount = 0;  // 0: unlimited
    int position = 0;
    bool resetOnStop = false;
    int step = 0;
};

class ZRAnimationManager {
public:
    explicit ZRAnimationManager(ZRPaintManager* owner);
    virtual ~ZRAnimationManager();
    ZRAnimationManager(const ZRAnimationManager&) = delete;
    ZRAnimationManager& operator=(const ZRAnimationManager&) = delete;

    static constexpr int kRollTextInterval = 50;

    bool StartRollText(ZRControl* control);
    bool Stop(ZRControl* control, int kind);
    void StopAll();
    // Advances every animation driven by this native timer.
    void OnTimer(std::uintptr_t timerId);
    // One tick; false when the animation has ended.
    bool Step(ZRAnimationRecord& record);

    bool IsRunning(const ZRControl* control, int kind) const;
    std::size_t Count() const;

private:
    ZRAnimationRecord* Find(const ZRControl* control, int kind) const;

    ZRPaintManager* owner_;
    // Groups of records; every start adds a group holding one record.
    std::list<std::vector<std::unique_ptr<ZRAnimationRecord>>> groups_;
};

}  // namespace Korvane
