#include "ui/controls/ZRProgress.h"

#include <algorithm>
#include <string>

#include "ui/images/ZRImageString.h"

namespace Korvane {

int ZRProgress::GetClass() const {
    return UICLASS_PROGRESS;
}

void* ZRProgress::GetInterface(int id) {
    if (id == UICLASS_PROGRESS) return this;
    return ZRControl::GetInterface(id);
}

int ZRProgress::SetValue(int value) {
    value = std::clamp(value, min_, max_);
    if (value != value_) {
        value_ = value;
        Invalidate();
    }
    return value_;
}

void ZRProgress::SetStep(int step) {
    step = std::clamp(step, 1, std::max(1, max_));
    if (step == step_) return;
    step_ = step;
    Invalidate();
}

void ZRProgress::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"foreinset") {
        int n[4];
        ParseNumberList(value, n, 4);
        foreInset_ = {n[0], n[1], n[2], n[3]};
    } else if (name == L"step") {
        SetStep(static_cast<int>(ParseDecimalPrefix(value)));
    } else if (name == L"source") {
        sourceCut_ = value == L"true";
    } else {
        ZRControl::SetAttribute(name, value);
    }
}

void ZRProgress::PaintStatusImage(platform::DeviceContext& dc) {
    std::wstring& image = statusImages_[0];
    if (image.empty()) return;
    const int width = GetWidth(), height = GetHeight();
    const int units = std::max(1, max_ / step_);
    const double perUnit = static_cast<double>(width) / units;
    std::wstring modify;
    if (sourceCut_) {
        const int cut = static_cast<int>(std::min<double>(width, perUnit * value_));
        modify = L"source='0,0," + std::to_wstring(cut) + L"," + std::to_wstring(height) + L"'";
    }
    const double inner = width - foreInset_.left - foreInset_.right;
    double filled = std::min(inner, inner / units * value_);
    const ZRRect corner = ImageStringGetCorner(image);
    if (filled < corner.left + corner.right) filled = 0;
    // An empty fill draws nothing: a zero right edge in a destination would
    // mean "to the control's right edge" and paint the whole bar.
    const int right = foreInset_.left + static_cast<int>(filled);
    if (right <= foreInset_.left) return;
    // Pairs are joined by single blanks; the image parser takes no leading one.
    if (!modify.empty()) modify += L' ';
    modify += L"dest='" + std::to_wstring(foreInset_.left) + L"," +
              std::to_wstring(foreInset_.top) + L"," + std::to_wstring(right) + L"," +
              std::to_wstring(height - foreInset_.bottom) + L"'";
    if (!DrawImage(dc, image, modify)) image.clear();
}

}  // namespace Korvane
