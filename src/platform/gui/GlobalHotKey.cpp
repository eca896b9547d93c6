#include "platform/gui/GlobalHotKey.h"

#include <keybinder.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <map>
#include <memory>
#include <utility>

#include "platform/gui/Window.h"

namespace Korvane::platform {

namespace {

struct Binding {
    HWindow window = nullptr;
    int id = 0;
    LParam lParam = 0;
    std::string accelerator;
};

// (window, id) -> the grab; UI thread only.
std::map<std::pair<HWindow, int>, std::unique_ptr<Binding>>& Bindings() {
    static std::map<std::pair<HWindow, int>, std::unique_ptr<Binding>> bindings;
    return bindings;
}

void OnKey(const char*, void* data) {
    const auto* binding = static_cast<const Binding*>(data);
    PostMessage(binding->window, WM_HOTKEY, static_cast<WParam>(binding->id), binding->lParam);
}

bool HotKeysAvailable() {
    if (!IsWindowSystemRunning() || GetWindowBackend() != WindowBackend::Gtk) return false;
    static const bool initialised = [] {
#if defined(__SANITIZE_ADDRESS__)
        // The library opens an X connection of its own and keeps it, with no
        // way to close it, until the process ends: not a leak of ours.
        __lsan::ScopedDisabler keptForTheProcess;
#endif
        keybinder_init();
        return true;
    }();
    return initialised;
}

}  // namespace

std::string VirtualKeyToKeyName(std::uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 'a'));
    if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
    if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
    if (vk >= 0x60 && vk <= 0x69) return "KP_" + std::to_string(vk - 0x60);
    static const std::map<std::uint32_t, const char*> kNames = {
        {0x08, "BackSpace"},   {0x09, "Tab"},       {0x0D, "Return"},       {0x13, "Pause"},
        {0x1B, "Escape"},      {0x20, "space"},     {0x21, "Page_Up"},      {0x22, "Page_Down"},
        {0x23, "End"},         {0x24, "Home"},      {0x25, "Left"},         {0x26, "Up"},
        {0x27, "Right"},       {0x28, "Down"},      {0x2D, "Insert"},       {0x2E, "Delete"},
        {0x6A, "KP_Multiply"}, {0x6B, "KP_Add"},    {0x6D, "KP_Subtract"},  {0x6E, "KP_Decimal"},
        {0x6F, "KP_Divide"},   {0xBA, "semicolon"}, {0xBB, "equal"},        {0xBC, "comma"},
        {0xBD, "minus"},       {0xBE, "period"},    {0xBF, "slash"},        {0xC0, "grave"},
        {0xDB, "bracketleft"}, {0xDC, "backslash"}, {0xDD, "bracketright"}, {0xDE, "apostrophe"},
    };
    const auto it = kNames.find(vk);
    return it == kNames.end() ? std::string() : it->second;
}

std::string HotKeyAccelerator(std::uint32_t modifiers, std::uint32_t virtualKey) {
    const std::string key = VirtualKeyToKeyName(virtualKey);
    if (key.empty()) return {};
    std::string text;
    if (modifiers & kHotKeyModAlt) text += "<Alt>";
    if (modifiers & kHotKeyModControl) text += "<Control>";
    if (modifiers & kHotKeyModShift) text += "<Shift>";
    return text + key;
}

bool UnregisterHotKey(HWindow window, int id) {
    auto& bindings = Bindings();
    const auto it = bindings.find({window, id});
    if (it == bindings.end()) return false;
    keybinder_unbind(it->second->accelerator.c_str(), &OnKey);
    bindings.erase(it);
    return true;
}

bool RegisterHotKey(HWindow window, int id, std::uint32_t modifiers, std::uint32_t virtualKey) {
    UnregisterHotKey(window, id);
    const std::string accelerator = HotKeyAccelerator(modifiers, virtualKey);
    if (accelerator.empty() || !HotKeysAvailable()) return false;
    for (const auto& [key, binding] : Bindings()) {
        if (binding->accelerator == accelerator) return false;  // ours already, elsewhere
    }
    auto binding = std::make_unique<Binding>();
    binding->window = window;
    binding->id = id;
    binding->lParam = static_cast<LParam>((virtualKey << 16) | (modifiers & 0xFFFF));
    binding->accelerator = accelerator;
    if (!keybinder_bind(accelerator.c_str(), &OnKey, binding.get())) return false;
    Bindings()[{window, id}] = std::move(binding);
    return true;
}

}  // namespace Korvane::platform
