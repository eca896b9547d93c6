#include "base/MarkupText.h"

namespace Korvane {

bool HasWordAt(std::wstring_view text, size_t pos, std::wstring_view word) {
    if (pos > text.size() || word.size() > text.size() - pos) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (LowerAscii(text[pos + i]) != word[i]) return false;
    }
    return true;
}

std::wstring EscapeMarkup(std::wstring_view text, MarkupQuotes quotes) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 8);
    for (wchar_t c : text) {
        switch (c) {
            case L'&':
                out += L"&amp;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            case L'"':
                out += L"&quot;";
                break;
            case L'\'':
                if (quotes == MarkupQuotes::DoubleAndSingle) {
                    out += L"&#39;";
                } else {
                    out += c;
                }
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace Korvane
