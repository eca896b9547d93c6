// Text controls: a label shows text, a button is a clickable label (hand
// cursor, click notifications, tab stop). Both take the control attributes
// only, not the container ones.
#pragma once

#include <string>

#include "ui/core/ZRContainer.h"

namespace Korvane {

class ZRLabel : public ZRContainer {
public:
    ZRLabel() = default;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintText(platform::DeviceContext& dc) override;

    bool IsTextAntialias() const { return textAntialias_; }
    void SetTextAntialias(bool antialias) { textAntialias_ = antialias; }

private:
    // Text drawn into a transparent surface and blended by its coverage, so
    // that it keeps smooth edges over translucent (layered) backgrounds.
    void PaintAntialiasedText(platform::DeviceContext& dc);

    bool textAntialias_ = false;
};

}  // namespace Korvane
