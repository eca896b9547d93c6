// A small container and a window for the framework tests on the offscreen
// window system.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"
#include "ui/core/ZRControl.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane::uitest {

// Children keep the positions the test gives them.
class TestContainer : public ZRControl {
public:
    ~TestContainer() override {
        for (ZRControl* c : items) delete c;
    }
    ZRControl* Add(ZRControl* c, const ZRRect& pos) {
        items.push_back(c);
        c->SetParent(this);
        c->SetPos(pos);
        if (manager_) manager_->InitControls(c, this);
        return c;
    }
    // Takes a child out without deleting it.
    void Remove(ZRControl* c) {
        items.erase(std::remove(items.begin(), items.end(), c), items.end());
        c->SetParent(nullptr);
    }
    int GetClass() const override { return UICLASS_CONTAINER; }
    void* GetInterface(int id) override {
        return id == UICLASS_CONTAINER ? this : ZRControl::GetInterface(id);
    }
    void SetManager(ZRPaintManager* m) override {
        ZRControl::SetManager(m);
        for (ZRControl* c : items) c->SetManager(m);
    }
    void Init() override {
        ++initCount;
        for (ZRControl* c : items) c->Init();
    }
    void DoPaint(platform::DeviceContext& dc, const ZRRect& update) override {
        ZRControl::DoPaint(dc, update);
        for (ZRControl* c : items) c->DoPaint(dc, update);
    }
    ZRControl* FindControl(FINDCONTROLPROC proc, void* data, std::uint32_t flags) override {
        if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
        if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
        if ((flags & UIFIND_HITTEST) && !pos_.Contains(*static_cast<ZRPoint*>(data))) {
            return nullptr;
        }
        if (flags & UIFIND_ME_FIRST) {
            if (ZRControl* r = ZRControl::FindControl(proc, data, flags)) return r;
        }
        if (flags & UIFIND_TOP_FIRST) {
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                if (ZRControl* r = (*it)->FindControl(proc, data, flags)) return r;
            }
        } else {
            for (ZRControl* c : items) {
                if (ZRControl* r = c->FindControl(proc, data, flags)) return r;
            }
        }
        if (flags & UIFIND_ME_FIRST) return nullptr;
        return ZRControl::FindControl(proc, data, flags);
    }
    std::vector<ZRControl*> items;
    int initCount = 0;
};

struct Note {
    int type;
    ZRControl* sender;
    bool operator==(const Note&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Note& n) {
    return os << "{" << n.type << ", " << (n.sender ? n.sender->GetName().size() : 0) << "}";
}

class TestWindow : public testsupport::RootWindow<ZRControl> {
public:
    explicit TestWindow(ZRControl* rootControl = nullptr)
        : RootWindow(rootControl ? rootControl : new TestContainer, L"TomelUiTestWindow") {}
    void Notify(ZRNotifyMsg& msg) override {
        notes.push_back({msg.type, msg.sender});
        lastMsg = msg;
        if (onNotify) onNotify(msg);
    }
    void OnFinalMessage(HWindow) override { finalMessages++; }
    TestContainer* Root() { return static_cast<TestContainer*>(root); }
    std::vector<Note> TakeNotes() {
        std::vector<Note> n;
        n.swap(notes);
        return n;
    }

    std::vector<Note> notes;
    ZRNotifyMsg lastMsg;
    std::function<void(ZRNotifyMsg&)> onNotify;
    std::function<void(TestWindow&)> beforeAttach;
    int finalMessages = 0;

protected:
    void BeforeAttach() override {
        if (beforeAttach) beforeAttach(*this);
    }
};

// Starts the offscreen window system for one test.
class OffscreenTest : public testsupport::OffscreenUiTest<100, 100> {
protected:
    HWindow Open(TestWindow& w, int width = 300, int height = 200, HWindow owner = nullptr,
                 std::uint32_t exStyle = 0) {
        HWindow h = w.Create(owner, L"test", platform::WS_POPUP | platform::WS_VISIBLE, exStyle,
                             kLeft, kTop, width, height);
        Pump();
        return h;
    }
    static void MoveOutside() { MoveToScreen(5, 5); }
};

// A control that records the events it handles.
class ProbeControl : public ZRControl {
public:
    explicit ProbeControl(const std::wstring& name = L"") { SetName(name); }
    ~ProbeControl() override {
        if (destroyed) *destroyed = true;
    }
    void HandleEvent(ZREventMsg& e) override {
        events.push_back(e);
        ZRControl::HandleEvent(e);
    }
    std::vector<int> Codes(int only = 0) const {
        std::vector<int> v;
        for (const auto& e : events) {
            if (!only || e.code == only) v.push_back(e.code);
        }
        return v;
    }
    std::vector<ZREventMsg> events;
    bool* destroyed = nullptr;
};

}  // namespace Korvane::uitest
