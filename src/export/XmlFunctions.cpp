#include "export/XmlFunctions.h"

#include <tinyxml2.h>

#include "base/MarkupText.h"
#include "base/Strings.h"

namespace Korvane {

namespace {

bool IsXmlChar(wchar_t c) {
    const auto u = static_cast<unsigned long>(c);
    if (u < 0x20) return u == 0x09 || u == 0x0A || u == 0x0D;
    if (u >= 0xD800 && u <= 0xDFFF) return false;
    if (u == 0xFFFE || u == 0xFFFF) return false;
    return u <= 0x10FFFF;
}

}  // namespace

std::wstring XmlCharactersOnly(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (IsXmlChar(c)) out += c;
    }
    return out;
}

std::string XmlUtf8(std::wstring_view text) {
    return WideToUtf8(XmlCharactersOnly(text));
}

std::wstring XmlEscape(std::wstring_view text) {
    return EscapeMarkup(XmlCharactersOnly(text), MarkupQuotes::Double);
}

tinyxml2::XMLElement* FindChildElement(const std::wstring& parentName,
                                       const std::wstring& childName,
                                       tinyxml2::XMLDocument& document) {
    tinyxml2::XMLElement* parent = document.FirstChildElement(XmlUtf8(parentName).c_str());
    if (!parent) return nullptr;
    return parent->FirstChildElement(XmlUtf8(childName).c_str());
}

tinyxml2::XMLElement* AddChildElement(const std::wstring& name, tinyxml2::XMLElement* parent,
                                      tinyxml2::XMLDocument& document) {
    tinyxml2::XMLElement* element = document.NewElement(XmlUtf8(name).c_str());
    if (!element) return nullptr;
    if (parent) {
        parent->InsertEndChild(element);
    } else {
        document.InsertEndChild(element);
    }
    return element;
}

void SetElementAttribute(const std::wstring& name, const std::wstring& value,
                         tinyxml2::XMLElement* element) {
    if (!element) return;
    element->SetAttribute(XmlUtf8(name).c_str(), XmlUtf8(value).c_str());
}

void AppendXmlText(const std::wstring& text, tinyxml2::XMLElement* element) {
    if (!element) return;
    tinyxml2::XMLText* node = element->GetDocument()->NewText(XmlUtf8(text).c_str());
    element->InsertEndChild(node);
}

}  // namespace Korvane
