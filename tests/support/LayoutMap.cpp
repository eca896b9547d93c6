#include "support/LayoutMap.h"

#include <functional>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"
#include "ui/builder/ZRDialogBuilder.h"
#include "ui/core/ZRContainer.h"

namespace Korvane::testsupport {
namespace {

// Stands in for every control the framework does not know: a container has
// the layout's size and place, which is all a click needs.
class PlainControls : public IDialogBuilderCallback {
public:
    ZRControl* CreateControl(const std::wstring&) override { return new ZRContainer; }
};

class MapWindow : public ZRWindowImplBase {
public:
    MapWindow(std::string file, std::string window)
        : file_(std::move(file)), name_(std::move(window)) {}
    std::wstring GetWindowClassName() const override { return L"TomelLayoutMap"; }
    LResult OnCreate(std::uint32_t, WParam, LParam, bool& handled) override {
        PaintManager().Init(window_);
        ZRLayoutBuilder builder;
        root = builder.Create(&callback_, platform::Utf8ToWide(file_), name_.c_str(), UIBUILD_FILE,
                              L"", &PaintManager());
        if (root) PaintManager().AttachDialog(root);
        handled = true;
        return 0;
    }
    ZRControl* root = nullptr;

private:
    PlainControls callback_;
    std::string file_, name_;
};

void Walk(ZRControl* control, const std::function<void(ZRControl*)>& visit) {
    if (!control || !control->IsVisible()) return;
    visit(control);
    if (auto* container = dynamic_cast<ZRContainer*>(control)) {
        for (int i = 0; i < container->GetCount(); ++i) Walk(container->GetItemAt(i), visit);
    }
}

ZRControl* FindByName(ZRControl* control, const std::wstring& name) {
    if (!control) return nullptr;
    if (control->GetName() == name) return control;
    if (auto* container = dynamic_cast<ZRContainer*>(control)) {
        for (int i = 0; i < container->GetCount(); ++i) {
            if (ZRControl* found = FindByName(container->GetItemAt(i), name)) return found;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<LayoutMap> LayoutMap::Build(
    const std::string& layoutFile, const std::string& windowName, int width, int height,
    const std::vector<std::wstring>& shown,
    const std::vector<std::pair<std::wstring, bool>>& visibility,
    const std::vector<std::pair<std::wstring, int>>& widths) {
    if (!platform::InitWindowSystem(platform::WindowBackend::Offscreen)) return std::nullopt;
    std::optional<LayoutMap> map;
    {
        MapWindow window(layoutFile, windowName);
        window.Create(nullptr, L"map", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 0, width,
                      height);
        testsupport::PumpPending();
        if (window.root) {
            for (const std::wstring& name : shown) {
                ZRControl* page = FindByName(window.root, name);
                if (!page) continue;
                if (auto* parent = dynamic_cast<ZRContainer*>(page->GetParent())) {
                    for (int i = 0; i < parent->GetCount(); ++i) {
                        parent->GetItemAt(i)->SetVisible(parent->GetItemAt(i) == page);
                    }
                }
                page->SetVisible(true);
            }
            for (const auto& [name, visible] : visibility) {
                if (ZRControl* control = FindByName(window.root, name))
                    control->SetVisible(visible);
            }
            for (const auto& [name, fixed] : widths) {
                if (ZRControl* control = FindByName(window.root, name)) {
                    control->SetFixedWidth(fixed);
                }
            }
            window.root->SetPos(platform::Rect{0, 0, width, height});
            testsupport::PumpPending();
            map.emplace();
            Walk(window.root, [&](ZRControl* c) {
                if (auto* container = dynamic_cast<ZRContainer*>(c)) {
                    map->CheckFit(*container);
                }
                if (c->GetName().empty()) return;
                map->rects_[c->GetName()] = c->GetPos();
                // Unnamed children by their place: "themes#6".
                if (auto* container = dynamic_cast<ZRContainer*>(c)) {
                    for (int i = 0; i < container->GetCount(); ++i) {
                        map->rects_[c->GetName() + L"#" + std::to_wstring(i)] =
                            container->GetItemAt(i)->GetPos();
                    }
                }
            });
        }
        platform::DestroyWindow(window.GetHWND());
        testsupport::PumpPending();
    }
    platform::ShutdownWindowSystem();
    return map;
}

void LayoutMap::CheckFit(ZRContainer& container) {
    if (container.GetVerticalScrollBar() || container.GetHorizontalScrollBar()) return;
    const platform::Rect box = container.GetPos();
    const ZRRect inset = container.GetInset();
    const platform::Rect inside{box.left + inset.left, box.top + inset.top, box.right - inset.right,
                                box.bottom - inset.bottom};
    for (int i = 0; i < container.GetCount(); ++i) {
        ZRControl* child = container.GetItemAt(i);
        if (!child->IsVisible()) continue;
        const platform::Rect r = child->GetPos();
        if (r.left >= inside.left && r.top >= inside.top && r.right <= inside.right &&
            r.bottom <= inside.bottom) {
            continue;
        }
        const std::wstring name =
            child->GetName().empty() ? L"#" + std::to_wstring(i) : child->GetName();
        const auto text = [](const platform::Rect& q) {
            return L"(" + std::to_wstring(q.left) + L"," + std::to_wstring(q.top) + L"," +
                   std::to_wstring(q.right) + L"," + std::to_wstring(q.bottom) + L")";
        };
        overflowing_.push_back(container.GetName() + L" " + text(inside) + L" > " + name + L" " +
                               text(r));
    }
}

std::optional<platform::Rect> LayoutMap::Find(const std::wstring& name) const {
    auto it = rects_.find(name);
    if (it == rects_.end()) return std::nullopt;
    return it->second;
}

}  // namespace Korvane::testsupport
