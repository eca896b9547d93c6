// A window on the offscreen window system for the edit, combo and menu
// tests: a root that keeps the positions the test gives its children, a
// listener that records notifications, and input helpers in client
// coordinates.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"
#include "ui/core/ZRContainer.h"

namespace Korvane::popupstest {

// Children stay where the test puts them.
class FixedRoot : public ZRContainer {
public:
    template <class T>
    T* Put(T* control, const ZRRect& rect) {
        rects_.push_back(rect);
        Add(control);
        control->SetPos(rect);
        return control;
    }
    void SetPos(const ZRRect& pos) override {
        ZRControl::SetPos(pos);
        for (std::size_t i = 0; i < items_.size() && i < rects_.size(); ++i) {
            items_[i]->SetPos(rects_[i]);
        }
    }

private:
    std::vector<ZRRect> rects_;
};

struct Heard {
    Heard(int t, ZRControl* s, platform::WParam w, platform::LParam l, std::wstring text = {})
        : type(t), sender(s), wParam(w), lParam(l), senderText(std::move(text)) {}
    int type;
    ZRControl* sender;
    platform::WParam wParam;
    platform::LParam lParam;
    std::wstring senderText;  // the sender's text when the notification came
    bool operator==(const Heard& o) const {
        return type == o.type && sender == o.sender && wParam == o.wParam && lParam == o.lParam;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Heard& h) {
    return os << "{" << h.type << ", w " << h.wParam << ", l " << h.lParam << "}";
}

class HostWindow : public testsupport::RootWindow<FixedRoot> {
public:
    HostWindow() : RootWindow(new FixedRoot, L"TomelPopupsTestHost") {}
    void Notify(ZRNotifyMsg& msg) override {
        heard.push_back({msg.type, msg.sender, msg.wParam, msg.lParam,
                         msg.sender ? msg.sender->GetText() : L""});
        if (onNotify) onNotify(msg);
    }
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message == platform::WM_COMMAND) commands.push_back(wParam);
        return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
    }
    // Notifications of the given types, oldest first, and forgets them all.
    std::vector<Heard> Take(std::initializer_list<int> types = {}) {
        std::vector<Heard> out;
        for (const Heard& h : heard) {
            bool wanted = types.size() == 0;
            for (int t : types) wanted = wanted || h.type == t;
            if (wanted) out.push_back(h);
        }
        heard.clear();
        return out;
    }

    std::vector<Heard> heard;
    std::vector<WParam> commands;
    std::function<void(ZRNotifyMsg&)> onNotify;
};

class PopupsTest : public testsupport::OffscreenUiTest<100, 100> {
protected:
    HWindow Open(HostWindow& w, int width = 400, int height = 300) {
        HWindow h = w.Create(nullptr, L"host", platform::WS_POPUP | platform::WS_VISIBLE, 0, kLeft,
                             kTop, width, height);
        platform::SetFocus(h);
        Pump();
        return h;
    }
    // Types text one character at a time.
    static void Type(std::u32string_view text) {
        for (char32_t c : text) {
            platform::offscreen::CommitText(std::u32string(1, c));
            Pump();
        }
    }
};

}  // namespace Korvane::popupstest
