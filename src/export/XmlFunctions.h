// Finding, adding and filling elements of the EPUB exporter's XML documents.
// Names and texts are wide; the documents hold UTF-8. Characters that XML
// cannot carry (control characters other than tab, line feed and carriage
// return, lone surrogates, U+FFFE and U+FFFF) are left out; the printer
// escapes markup characters.
#pragma once

#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace Korvane {

// The document's top-level element named parentName, then the first of its
// child elements named childName (exact names); null when either is missing.
tinyxml2::XMLElement* FindChildElement(const std::wstring& parentName,
                                       const std::wstring& childName,
                                       tinyxml2::XMLDocument& document);

// A new element linked as the last child of parent, or of the document when
// parent is null.
tinyxml2::XMLElement* AddChildElement(const std::wstring& name, tinyxml2::XMLElement* parent,
                                      tinyxml2::XMLDocument& document);

// Sets (creates or replaces) the attribute.
void SetElementAttribute(const std::wstring& name, const std::wstring& value,
                         tinyxml2::XMLElement* element);

// Links a text node as the element's last child.
void AppendXmlText(const std::wstring& text, tinyxml2::XMLElement* element);

// The text without the characters XML cannot carry.
std::wstring XmlCharactersOnly(std::wstring_view text);

// UTF-8 of the text without the characters XML cannot carry.
std::string XmlUtf8(std::wstring_view text);

// The text for element content or a double-quoted attribute: XML characters
// only, with & < > and " as references.
std::wstring XmlEscape(std::wstring_view text);

}  // namespace Korvane
