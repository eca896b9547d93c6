#include "ui/core/ZRAnimationManager.h"

#include <algorithm>

#include "platform/gui/Window.h"
#include "ui/core/ZRControl.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {

ZRAnimationManager::ZRAnimationManager(ZRPaintManager* owner) : owner_(owner) {}

ZRAnimationManager::~ZRAnimationManager() {
    StopAll();
}

ZRAnimationRecord* ZRAnimationManager::Find(const ZRControl* control, int kind) const {
    for (const auto& group : groups_) {
        for (const auto& r : group) {
            if (r->control == control && r->kind == kind) return r.get();
        }
    }
    return nullptr;
}

bool ZRAnimationManager::IsRunning(const ZRControl* control, int kind) const {
    return Find(control, kind) != nullptr;
}

std::size_t ZRAnimationManager::Count() const {
    std::size_t n = 0;
    for (const auto& group : groups_) n += group.size();
    return n;
}

bool ZRAnimationManager::StartRollText(ZRControl* control) {
    if (!control) return false;
    ZRPaintManager* manager = control->GetManager();
    if (!manager) return false;
    const platform::HWindow window = manager->GetPaintWindow();
    if (!window || !platform::IsWindow(window)) return false;
    if (Find(control, UIANIM_ROLLTEXT)) return false;
    auto record = std::make_unique<ZRAnimationRecord>();
    record->window = window;
    record->kind = UIANIM_ROLLTEXT;
    record->control = control;
    record->step = 1;
    record->resetOnStop = true;
    const int timer = manager->AllocTimer(kRollTextInterval);
    if (timer < 0) return false;
    record->interval = kRollTextInterval;
    record->timerId = timer;
    std::vector<std::unique_ptr<ZRAnimationRecord>> group;
    group.push_back(std::move(record));
    groups_.push_back(std::move(group));
    return true;
}

bool ZRAnimationManager::Step(ZRAnimationRecord& r) {
    if (r.stepCount == 0 || r.stepCount >= r.position) {
        r.position += r.step;
        ImageStringSetRollText(r.control->AnimationState(), r.position);
        r.control->Invalidate();
        return true;
    }
    if (r.resetOnStop) {
        ImageStringSetRollText(r.control->AnimationState(), 0);
        r.control->Invalidate();
    }
    return false;
}

void ZRAnimationManager::OnTimer(std::uintptr_t timerId) {
    // A step invalidates its control, and a layered window paints at once:
    // the painter may stop animations meanwhile. Collect first, then look
    // each one up again before stepping it.
    std::vector<std::pair<ZRControl*, int>> due;
    for (auto& group : groups_) {
        for (auto& r : group) {
            if (static_cast<std::uintptr_t>(r->timerId) == timerId) {
                due.emplace_back(r->control, r->kind);
            }
        }
    }
    std::vector<std::pair<ZRControl*, int>> ended;
    for (const auto& [control, kind] : due) {
        ZRAnimationRecord* r = Find(control, kind);
        if (!r || static_cast<std::uintptr_t>(r->timerId) != timerId) continue;
        if (!Step(*r)) ended.emplace_back(control, kind);
    }
    for (const auto& [control, kind] : ended) Stop(control, kind);
}

bool ZRAnimationManager::Stop(ZRControl* control, int kind) {
    if (!control) return false;
    ZRPaintManager* manager = control->GetManager();
    if (!manager) return false;
    std::unique_ptr<ZRAnimationRecord> record;
    for (auto g = groups_.begin(); g != groups_.end(); ++g) {
        auto it =
            std::find_if(g->begin(), g->end(), [&](const std::unique_ptr<ZRAnimationRecord>& r) {
                return r->control == control && r->kind == kind;
            });
        if (it == g->end()) continue;
        record = std::move(*it);
        g->erase(it);
        if (g->empty()) groups_.erase(g);
        break;
    }
    if (!record) return false;
    // Out of the list before anything can repaint (and stop it again).
    manager->FreeTimer(record->timerId);
    if (record->resetOnStop) {
        ImageStringSetRollText(control->AnimationState(), 0);
        control->Invalidate();
    }
    return true;
}

void ZRAnimationManager::StopAll() {
    while (!groups_.empty()) {
        auto& group = groups_.front();
        if (group.empty()) {
            groups_.pop_front();
            continue;
        }
        ZRAnimationRecord& r = *group.front();
        if (!Stop(r.control, r.kind)) {
            // A control without a manager any more: drop the record; its
            // timer died with the window.
            group.erase(group.begin());
            if (group.empty()) groups_.pop_front();
        }
    }
}

}  // namespace Korvane
