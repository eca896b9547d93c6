// A progress bar: the control's "normalimage" is filled from the left in
// proportion to the value.
#pragma once

#include "ui/core/ZRControl.h"

namespace Korvane {

class ZRProgress : public ZRControl {
public:
    ZRProgress() = default;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintStatusImage(platform::DeviceContext& dc) override;

    // Clamps to minimum..maximum; a change invalidates. Returns the value.
    int SetValue(int value);
    int GetValue() const { return value_; }
    int GetMinValue() const { return min_; }
    int GetMaxValue() const { return max_; }
    // Clamped to 1..maximum, so the number of units is never 0.
    void SetStep(int step);
    int GetStep() const { return step_; }
    ZRRect GetForeInset() const { return foreInset_; }
    void SetForeInset(const ZRRect& inset) { foreInset_ = inset; }
    bool IsSourceCut() const { return sourceCut_; }

private:
    int step_ = 1;
    int value_ = 0;
    int min_ = 0;
    int max_ = 100;
    ZRRect foreInset_;
    bool sourceCut_ = false;
};

}  // namespace Korvane
