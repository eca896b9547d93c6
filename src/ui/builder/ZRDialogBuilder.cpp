#include "ui/builder/ZRDialogBuilder.h"

#include <tinyxml2.h>

#include <cstring>
#include <string_view>

#include "base/ZRResource.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"
#include "ui/controls/ZRButton.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZREdit.h"
#include "ui/controls/ZRLabel.h"
#include "ui/controls/ZRMenu.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRProgress.h"
#include "ui/controls/ZRSlide.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/controls/ZRTabItem.h"
#include "ui/core/ZRContainer.h"
#include "ui/core/ZRLayouts.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/hosting/ZRActiveX.h"
#include "ui/hosting/ZRAdvert.h"
#include "ui/hosting/ZRDrawWnd.h"
#include "ui/hosting/ZRRichEdit.h"
#include "ui/hosting/ZRWebBrowser.h"
#include "ui/images/ZRImageString.h"
#include "ui/images/ZRPicture.h"

namespace Korvane {

namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;

std::wstring FromAnsi(const char* text) {
    return text ? platform::GbkToWide(text) : std::wstring();
}

bool Is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

bool IsTrue(const char* value) {
    return Is(value, "true");
}

// Numbers of a list, each read from the character after the previous one.
void ReadNumbers(const char* value, int* out, int count) {
    ParseNumberList(FromAnsi(value), out, count);
}

template <typename T>
ZRControl* Make() {
    return new T;
}

struct BuiltinTag {
    const char* tag;
    ZRControl* (*create)();
};

// Built-in tags, compared exactly.
constexpr BuiltinTag kBuiltinTags[] = {
    {"Control", &Make<ZRControl>},
    {"Container", &Make<ZRContainer>},
    {"VerticalLayout", &Make<ZRVerticalLayout>},
    {"HorizontalLayout", &Make<ZRHorizontalLayout>},
    {"GridLayout", &Make<ZRGridLayout>},
    {"Label", &Make<ZRLabel>},
    {"Button", &Make<ZRButton>},
    {"Option", &Make<ZROption>},
    {"Progress", &Make<ZRProgress>},
    {"Slide", &Make<ZRSlide>},
    {"TabCtrl", &Make<ZRTabCtrl>},
    {"TabItem", &Make<ZRTabItem>},
    {"Edit", &Make<ZREdit>},
    {"Combo", &Make<ZRCombo>},
    {"ComboElement", &Make<ZRComboElement>},
    {"Menu", &Make<ZRMenu>},
    {"MenuElement", &Make<ZRMenuElement>},
    {"Picture", &Make<ZRPicture>},
    {"DrawWnd", &Make<ZRDrawWnd>},
    {"RichEdit", &Make<ZRRichEdit>},
    {"ActiveX", &Make<ZRActiveX>},
    {"WebBrowser", &Make<ZRWebBrowser>},
    {"Advert", &Make<ZRAdvert>},
};

bool IsSettingElement(const char* tag) {
    return Is(tag, "Image") || Is(tag, "Font") || Is(tag, "Default");
}

}  // namespace

ZRControl* CreateBuiltinControl(const char* tag) {
    for (const BuiltinTag& t : kBuiltinTags) {
        if (Is(tag, t.tag)) return t.create();
    }
    return nullptr;
}

ZRLayoutBuilder::ZRLayoutBuilder() : document_(std::make_unique<tinyxml2::XMLDocument>()) {}
ZRLayoutBuilder::~ZRLayoutBuilder() = default;

ZRControl* ZRLayoutBuilder::Create(IDialogBuilderCallback* callback, const std::wstring& source,
                                   const char* windowName, int kind,
                                   const std::wstring& resourceType, ZRPaintManager* manager) {
    callback_ = callback;
    tinyxml2::XMLError parsed = tinyxml2::XML_ERROR_FILE_NOT_FOUND;
    switch (kind) {
        case UIBUILD_TEXT: {
            // Characters without an ANSI form become underscores.
            const std::string text = platform::WideToGbk(source);
            parsed = document_->Parse(text.data(), text.size());
            break;
        }
        case UIBUILD_FILE: {
            std::string bytes;
            if (!platform::ReadWholeFile(source, bytes)) return nullptr;
            parsed = document_->Parse(bytes.data(), bytes.size());
            break;
        }
        case UIBUILD_RESOURCE: {
            const auto data =
                FindResourceData(platform::WideToUtf8(resourceType), platform::WideToUtf8(source));
            if (!data) return nullptr;
            parsed = document_->Parse(data->data(), data->size());
            break;
        }
        default:
            return nullptr;
    }
    if (parsed != tinyxml2::XML_SUCCESS) return nullptr;
    return Build(windowName, manager);
}

ZRControl* ZRLayoutBuilder::Create(IDialogBuilderCallback* callback, unsigned resourceId,
                                   const char* windowName, int kind,
                                   const std::wstring& resourceType, ZRPaintManager* manager) {
    callback_ = callback;
    if (kind != UIBUILD_RESOURCE) return nullptr;
    const auto data = FindResourceData(platform::WideToUtf8(resourceType), resourceId);
    if (!data) return nullptr;
    if (document_->Parse(data->data(), data->size()) != tinyxml2::XML_SUCCESS) return nullptr;
    return Build(windowName, manager);
}

ZRControl* ZRLayoutBuilder::Build(const char* windowName, ZRPaintManager* manager) {
    const XMLElement* chosen = document_->FirstChildElement();
    if (!chosen) return nullptr;
    if (windowName && Is(chosen->Name(), "Root")) {
        const XMLElement* match = nullptr;
        for (const XMLElement* w = chosen->FirstChildElement(); w; w = w->NextSiblingElement()) {
            if (Is(w->Name(), "Window") && Is(w->Attribute("name"), windowName)) {
                match = w;
                break;
            }
        }
        if (!match) return nullptr;
        chosen = match;
    }
    if (Is(chosen->Name(), "Window") && manager) ApplyWindowSettings(chosen, manager);
    return CreateControls(chosen, nullptr, manager);
}

void ZRLayoutBuilder::ApplyWindowSettings(const XMLElement* window, ZRPaintManager* manager) {
    for (const XMLElement* e = window->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* tag = e->Name();
        if (Is(tag, "Font")) {
            const char* face = e->Attribute("name");
            if (!face) continue;
            // A font without a key is found by its face name.
            const char* key = e->Attribute("font");
            int size = 12;
            if (const char* s = e->Attribute("size")) {
                size = static_cast<int>(ParseDecimalPrefix(FromAnsi(s)));
            }
            ZRFontInfo* font = manager->AddFont(
                FromAnsi(face), FromAnsi(key ? key : face), size, IsTrue(e->Attribute("bold")),
                IsTrue(e->Attribute("underline")), IsTrue(e->Attribute("italic")));
            if (!font) continue;
            if (IsTrue(e->Attribute("default"))) manager->SetDefaultFont(font);
            if (IsTrue(e->Attribute("defaultbold"))) manager->SetDefaultBoldFont(font);
            if (IsTrue(e->Attribute("defaultlink"))) manager->SetDefaultLinkFont(font);
        } else if (Is(tag, "Default")) {
            const char* name = e->Attribute("name");
            if (name) {
                manager->AddDefaultAttributeList(FromAnsi(name), FromAnsi(e->Attribute("value")));
            }
        }
        // "Image" elements name images that are loaded on first use instead.
    }

    // The window settings need the window.
    if (!manager->GetPaintWindow()) return;
    for (const XMLAttribute* a = window->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        const char* value = a->Value();
        int n[5] = {};
        if (Is(name, "size")) {
            ReadNumbers(value, n, 2);
            manager->SetInitSize(n[0], n[1]);
        } else if (Is(name, "caption")) {
            ReadNumbers(value, n, 4);
            manager->SetCaptionRect({n[0], n[1], n[2], n[3]});
        } else if (Is(name, "roundcorner")) {
            ReadNumbers(value, n, 2);
            manager->SetRoundCorner(n[0], n[1]);
        } else if (Is(name, "roundcornerimage")) {
            manager->SetRoundCornerImage(FromAnsi(value));
        } else if (Is(name, "sizebox")) {
            ReadNumbers(value, n, 5);
            manager->SetSizeBox({n[0], n[1], n[2], n[3]});
            manager->SetSizeBoxCorner(n[4]);
        } else if (Is(name, "mininfo")) {
            ReadNumbers(value, n, 2);
            manager->SetMinInfo(n[0], n[1]);
        } else if (Is(name, "maxinfo")) {
            ReadNumbers(value, n, 2);
            manager->SetMaxInfo(n[0], n[1]);
        } else if (Is(name, "layeredwindow")) {
            manager->SetLayered(IsTrue(value));
        } else if (Is(name, "layeredwindowalpha")) {
            manager->SetLayeredAlpha(static_cast<int>(ParseDecimalPrefix(FromAnsi(value))));
        } else if (Is(name, "focus")) {
            manager->SetAllowFocus(IsTrue(value));
        }
    }
}

ZRControl* ZRLayoutBuilder::CreateControls(const XMLElement* element, ZRControl* parent,
                                           ZRPaintManager* manager) {
    if (!element) return nullptr;
    ZRControl* first = nullptr;
    ZRContainer* container = nullptr;
    bool containerFetched = false;
    for (const XMLElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* tag = e->Name();
        if (IsSettingElement(tag)) continue;
        ZRControl* control = CreateBuiltinControl(tag);
        if (!control && callback_) control = callback_->CreateControl(FromAnsi(tag));
        if (!control) continue;  // skipped with everything below it

        // Children are built, configured and added before the control's own
        // attributes.
        if (e->FirstChildElement()) CreateControls(e, control, manager);

        if (parent) {
            if (!containerFetched) {
                container = parent->As<ZRContainer>();
                containerFetched = true;
            }
            if (!container) {
                // Children under a control that holds none: building ends at
                // this level, and nobody would own what was made.
                delete control;
                return nullptr;
            }
            if (!container->Add(control)) {
                delete control;
                continue;
            }
        }

        if (manager) {
            control->SetManager(manager);
            const std::wstring defaults = manager->GetDefaultAttributeList(FromAnsi(tag));
            if (!defaults.empty()) control->ApplyAttributeList(defaults);
        }
        for (const XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            control->SetAttribute(FromAnsi(a->Name()), FromAnsi(a->Value()));
        }

        if (!first) {
            first = control;
        } else if (!parent) {
            // Only one top-level control is handed back; a further one would
            // belong to nobody.
            delete control;
        }
    }
    return first;
}

}  // namespace Korvane
