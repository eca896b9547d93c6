// Helpers of the container, layout and scroll-bar tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/core/ZRContainer.h"
#include "ui/core/ZRControl.h"

namespace Korvane::platform {

// Readable rectangles and sizes in test failures.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << "{" << s.cx << "," << s.cy << "}";
}

}  // namespace Korvane::platform

namespace Korvane::containertest {

// Sizes of one child: fixed size, minimum and maximum, padding.
struct BoxSpec {
    int width = 0;
    int height = 0;
    int minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    ZRRect padding{};
};

// A child that records what happens to it.
class Box : public ZRControl {
public:
    explicit Box(const BoxSpec& s = {}, std::vector<ZRControl*>* paintLog = nullptr)
        : paintLog_(paintLog) {
        SetFixedWidth(s.width);
        SetFixedHeight(s.height);
        SetMinWidth(s.minWidth);
        SetMaxWidth(s.maxWidth);
        SetMinHeight(s.minHeight);
        SetMaxHeight(s.maxHeight);
        SetPadding(s.padding);
    }
    ~Box() override {
        if (destroyed) *destroyed = true;
    }
    ZRSize EstimateSize(ZRSize available) override {
        estimates.push_back(available);
        if (estimate) return estimate(available);
        return ZRControl::EstimateSize(available);
    }
    void SetPos(const ZRRect& pos) override {
        ++setPosCount;
        ZRControl::SetPos(pos);
    }
    void DoPaint(platform::DeviceContext& dc, const ZRRect& update) override {
        if (paintLog_) paintLog_->push_back(this);
        ZRControl::DoPaint(dc, update);
    }
    // Turns on one float kind by the "float" attribute family's own setters.
    Box* Float(int kind, int x, int y) {
        if (kind == 1) SetFloat(true);
        if (kind == 2) SetRelFloat(true);
        if (kind == 3) SetAbsFloat(true);
        SetFixedXY({x, y});
        return this;
    }

    std::function<ZRSize(ZRSize)> estimate;
    std::vector<ZRSize> estimates;
    int setPosCount = 0;
    bool* destroyed = nullptr;

private:
    std::vector<ZRControl*>* paintLog_;
};

// Child positions of a container, in list order.
inline std::vector<ZRRect> Positions(const ZRContainer& c) {
    std::vector<ZRRect> out;
    for (int i = 0; i < c.GetCount(); ++i) out.push_back(c.GetItemAt(i)->GetPos());
    return out;
}

}  // namespace Korvane::containertest
