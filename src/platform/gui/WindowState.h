// The window table and the state of the window system, shared by the core's
// sources (not by the backends).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/WindowCore.h"

namespace Korvane::platform::detail {

struct Slot {
    std::uint32_t generation = 1;
    std::unique_ptr<WindowRec> rec;
};

struct State {
    std::mutex tableMutex;  // guards slots/free for lookups from other threads
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::map<std::wstring, std::shared_ptr<ClassRec>> classes;  // key: folded name
    std::vector<HWindow> zOrder;  // top-level windows, last is topmost
    std::unique_ptr<Backend> backend;
    WindowBackend kind = WindowBackend::Offscreen;
    std::thread::id uiThread;
    bool running = false;
    HWindow capture = nullptr;
    HWindow focus = nullptr;
    HWindow active = nullptr;
    HCursor cursor = nullptr;
};

State& S();

inline std::wstring ClassKey(const std::wstring& name) {
    std::wstring k = name;
    for (auto& c : k) c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return k;
}

inline HWindow MakeHandle(std::uint32_t index, std::uint32_t generation) {
    std::uintptr_t v = (static_cast<std::uintptr_t>(generation & 0xFFFF) << 16) | (index + 1);
    return reinterpret_cast<HWindow>(v);
}

inline bool DecodeHandle(HWindow h, std::uint32_t* index, std::uint32_t* generation) {
    auto v = reinterpret_cast<std::uintptr_t>(h);
    if (v == 0 || (v & 0xFFFF) == 0) return false;
    *index = static_cast<std::uint32_t>((v & 0xFFFF) - 1);
    *generation = static_cast<std::uint32_t>((v >> 16) & 0xFFFF);
    return true;
}

inline bool IsTopLevel(const WindowRec& w) {
    return !(w.style & WS_CHILD);
}

inline Size ClientSize(const WindowRec& w) {
    return {w.rect.Width(), w.rect.Height()};
}

Rect ScreenRectOf(const WindowRec& w);
void SendPosChanged(HWindow window, std::uint32_t flags);
void ResizeSurface(WindowRec& w);

}  // namespace Korvane::platform::detail
