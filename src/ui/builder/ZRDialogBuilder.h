// Builds a window's control tree from an XML layout. Layouts are text in
// code page 936, read through the ANSI code page (GB18030), which reads it
// alike; a Root element holds one Window element per window.
// The builder applies the Window's settings, fonts and default attribute
// lists to the paint manager, creates one control per element (children
// first, then the element's own attributes) and hands tags it does not know
// to the application's callback.
#pragma once

#include <memory>
#include <string>

#include "ui/core/ZRControl.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace Korvane {

class ZRPaintManager;

// Creates the application's own controls for tags the framework does not
// know; null when the tag is unknown to the application too.
class IDialogBuilderCallback {
public:
    virtual ZRControl* CreateControl(const std::wstring& tag) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

// Kinds of layout source.
inline constexpr int UIBUILD_TEXT = 1;      // the layout itself, as wide text
inline constexpr int UIBUILD_FILE = 2;      // a file name
inline constexpr int UIBUILD_RESOURCE = 3;  // an embedded resource of the given type

class ZRLayoutBuilder {
public:
    ZRLayoutBuilder();
    ~ZRLayoutBuilder();
    ZRLayoutBuilder(const ZRLayoutBuilder&) = delete;
    ZRLayoutBuilder& operator=(const ZRLayoutBuilder&) = delete;

    // Parses the layout and builds the tree of the Window named windowName
    // (exact match under a Root element; null: the first element itself).
    // Returns the root control, owned by the caller, or null: unparsable
    // text, missing file or resource, unknown kind, no such window. Without a
    // paint manager no window settings are applied and no control gets one.
    // Kind 3 takes a resource name here.
    ZRControl* Create(IDialogBuilderCallback* callback, const std::wstring& source,
                      const char* windowName, int kind, const std::wstring& resourceType,
                      ZRPaintManager* manager);
    // Kind 3 with a numeric resource id (other kinds give null).
    ZRControl* Create(IDialogBuilderCallback* callback, unsigned resourceId, const char* windowName,
                      int kind, const std::wstring& resourceType, ZRPaintManager* manager);

    // The control factory: builds the child elements of `element` into
    // `parent` (null: no parent) and returns the first control created.
    ZRControl* CreateControls(const tinyxml2::XMLElement* element, ZRControl* parent,
                              ZRPaintManager* manager);

private:
    ZRControl* Build(const char* windowName, ZRPaintManager* manager);
    void ApplyWindowSettings(const tinyxml2::XMLElement* window, ZRPaintManager* manager);

    std::unique_ptr<tinyxml2::XMLDocument> document_;
    IDialogBuilderCallback* callback_ = nullptr;
};

// Creates the framework's control for a built-in tag (compared exactly);
// null for any other tag, and for "Image", "Font" and "Default".
ZRControl* CreateBuiltinControl(const char* tag);

}  // namespace Korvane
