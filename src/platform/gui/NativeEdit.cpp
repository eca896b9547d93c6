// The "Edit" window class: a GTK entry or text view on the GTK backend, an
// own text model on the offscreen backend.
#include "platform/gui/NativeEdit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/Text.h"
#include "platform/gui/Draw.h"
#include "platform/gui/NativeHost.h"
#include "platform/gui/Window.h"

namespace Korvane::platform {

namespace {

constexpr const wchar_t* kStateProp = L"TomelEditState";

struct EditState {
    HWindow window = nullptr;
    std::uint32_t style = 0;
    // Offscreen model (the GTK widget keeps its own text and selection).
    std::wstring text;
    int selStart = 0;  // code points
    int selEnd = 0;
    int limit = kEditDefaultLimit;  // UTF-16 units
    wchar_t passwordChar = 0;
    bool readOnly = false;
    bool modified = false;
    int leftMargin = 0;
    int rightMargin = 0;
    FontDesc font = GetDefaultGuiFontDesc();
    bool hasFont = false;
    // GTK parts.
    GtkWidget* top =
        nullptr;  // what the window hosts: the entry, or the scrolled window of the view
    GtkWidget* entry = nullptr;  // single line
    GtkWidget* view = nullptr;   // multi-line
    GtkCssProvider* css = nullptr;
    std::string appliedCss;
    int settingText = 0;  // WM_SETTEXT in progress
    bool forwarding = false;
};

EditState* StateOf(HWindow h) {
    return static_cast<EditState*>(GetProp(h, kStateProp));
}

bool Multiline(const EditState& st) {
    return (st.style & ES_MULTILINE) != 0;
}

int Utf16Units(std::wstring_view s) {
    return static_cast<int>(Utf16Length(s));
}

// UTF-16 offset of a code-point index, and back.
int ToUnits(const std::wstring& s, int index) {
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    return Utf16Units(std::wstring_view(s).substr(0, static_cast<std::size_t>(index)));
}
int FromUnits(const std::wstring& s, int units) {
    if (units < 0) return static_cast<int>(s.size());
    int u = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (u >= units) return static_cast<int>(i);
        u += static_cast<std::uint32_t>(s[i]) > 0xFFFF ? 2 : 1;
    }
    return static_cast<int>(s.size());
}

void Notify(EditState& st, std::uint16_t code) {
    HWindow parent = GetParent(st.window);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, MakeWParam(0, code), reinterpret_cast<LParam>(st.window));
}

void NotifyChanged(HWindow h) {
    EditState* st = StateOf(h);
    if (!st) return;
    Notify(*st, EN_UPDATE);
    if ((st = StateOf(h)) != nullptr) Notify(*st, EN_CHANGE);
}

// --- text access -------------------------------------------------------------

std::wstring WidgetText(const EditState& st) {
    if (st.entry) return Utf8ToWide(gtk_entry_get_text(GTK_ENTRY(st.entry)));
    if (st.view) {
        GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(st.view));
        GtkTextIter s, e;
        gtk_text_buffer_get_bounds(b, &s, &e);
        gchar* t = gtk_text_buffer_get_text(b, &s, &e, FALSE);
        std::wstring w = Utf8ToWide(t ? t : "");
        g_free(t);
        // The box's own line breaks are CR LF.
        std::wstring out;
        out.reserve(w.size());
        for (wchar_t c : w) {
            if (c == L'\n') out += L'\r';
            out += c;
        }
        return out;
    }
    return st.text;
}

std::wstring TextOf(const EditState& st) {
    return st.top ? WidgetText(st) : st.text;
}

std::string ForWidget(const std::wstring& text) {
    std::wstring w;
    w.reserve(text.size());
    for (wchar_t c : text) {
        if (c != L'\r') w += c;
    }
    return WideToUtf8(w);
}

// The part of `add` that fits beside `existingUnits` under the limit, with
// the digits-only filter applied; `refused` says something was dropped.
std::wstring Admit(const EditState& st, int existingUnits, const std::wstring& add, bool* refused) {
    *refused = false;
    std::wstring out;
    int units = existingUnits;
    for (wchar_t c : add) {
        if ((st.style & ES_NUMBER) && !(c >= L'0' && c <= L'9')) {
            *refused = true;
            continue;
        }
        if (!Multiline(st) && (c == L'\r' || c == L'\n')) {
            *refused = true;
            continue;
        }
        const int n = static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
        if (units + n > st.limit) {
            *refused = true;
            break;
        }
        units += n;
        out += c;
    }
    return out;
}

// --- GTK ---------------------------------------------------------------------

std::string Hex(std::uint32_t argb) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "rgba(%u,%u,%u,%.3f)", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF,
                  argb & 0xFF, ((argb >> 24) & 0xFF) / 255.0);
    return buf;
}

void ApplyStyle(EditState& st, const EditColors* colors) {
    if (!st.css) return;
    std::string css = "* {";
    css += " padding-left: " + std::to_string(st.leftMargin) +
           "px; padding-right: " + std::to_string(st.rightMargin) +
           "px; padding-top: 0; padding-bottom: 0;";
    css += " border: none; box-shadow: none; border-radius: 0; min-height: 0; outline: none;";
    std::string family = MapFontFamily(st.font.face);
    for (char& c : family) {
        if (c == '"' || c == ';' || c == '}' || c == '{') c = ' ';
    }
    css += " font-family: \"" + family +
           "\"; font-size: " + std::to_string(std::max(1, st.font.height)) + "px;";
    css += std::string(" font-weight: ") +
           (st.font.bold || st.font.weight >= 700 ? "bold" : "normal") + ";";
    css += std::string(" font-style: ") + (st.font.italic ? "italic" : "normal") + ";";
    css += " }";
    if (colors) {
        // The parent's colours are the box's text, caret and background in
        // every state. The selection swaps them: it stands out from the text
        // around it and reads as well as the box does, where the desktop's
        // selection colours could sit on any background.
        css += " *:not(selection) { color: " + Hex(colors->textColor) +
               "; caret-color: " + Hex(colors->textColor) + ";";
        css += " background-color: " + Hex(colors->backColor) + "; background-image: none; }";
        css += " selection { color: " + Hex(colors->backColor) +
               "; background-color: " + Hex(colors->textColor) + "; background-image: none; }";
    }
    if (st.view) {
        css += " text { " +
               std::string(colors ? "background-color: " + Hex(colors->backColor) + ";" : "") +
               " }";
    }
    if (css == st.appliedCss) return;
    st.appliedCss = css;
    gtk_css_provider_load_from_data(st.css, css.c_str(), -1, nullptr);
}

// Asks the parent for the colours, as the box does before it draws.
void RefreshColours(HWindow h) {
    EditState* st = StateOf(h);
    if (!st) return;
    HWindow parent = GetParent(h);
    EditColors colors;
    const bool staticLook = st->readOnly || !IsWindowEnabled(h);
    LResult r = parent ? SendMessage(parent, staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                     reinterpret_cast<WParam>(&colors), reinterpret_cast<LParam>(h))
                       : 0;
    if ((st = StateOf(h)) == nullptr) return;
    ApplyStyle(*st, r ? &colors : nullptr);
}

gboolean OnDraw(GtkWidget*, cairo_t*, gpointer data) {
    RefreshColours(static_cast<HWindow>(data));
    return FALSE;
}

void OnChanged(gpointer, gpointer data) {
    HWindow h = static_cast<HWindow>(data);
    EditState* st = StateOf(h);
    if (!st) return;
    st->modified = true;
    if (st->settingText && Multiline(*st)) return;
    NotifyChanged(h);
}

void OnEntryInsert(GtkEditable* editable, const gchar* text, gint length, gint* position,
                   gpointer data) {
    EditState* st = StateOf(static_cast<HWindow>(data));
    if (!st) return;
    std::wstring add = Utf8ToWide(
        std::string_view(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length)));
    bool refused = false;
    std::wstring ok = Admit(*st, Utf16Units(WidgetText(*st)), add, &refused);
    if (!refused) return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    if (!ok.empty()) {
        std::string bytes = WideToUtf8(ok);
        g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnEntryInsert), data);
        gtk_editable_insert_text(editable, bytes.c_str(), static_cast<gint>(bytes.size()),
                                 position);
        g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnEntryInsert),
                                          data);
    }
    Notify(*st, EN_MAXTEXT);
}

void OnBufferInsert(GtkTextBuffer* buffer, GtkTextIter* where, const gchar* text, gint length,
                    gpointer data) {
    EditState* st = StateOf(static_cast<HWindow>(data));
    if (!st) return;
    std::wstring add = Utf8ToWide(
        std::string_view(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length)));
    std::wstring counted;
    for (wchar_t c : add) {
        if (c == L'\n') counted += L'\r';  // a line break counts as CR LF
        counted += c;
    }
    bool refused = false;
    std::wstring ok = Admit(*st, Utf16Units(WidgetText(*st)), counted, &refused);
    if (!refused) return;
    g_signal_stop_emission_by_name(buffer, "insert-text");
    if (!ok.empty()) {
        std::string bytes = ForWidget(ok);
        g_signal_handlers_block_by_func(buffer, reinterpret_cast<gpointer>(OnBufferInsert), data);
        gtk_text_buffer_insert(buffer, where, bytes.c_str(), static_cast<gint>(bytes.size()));
        g_signal_handlers_unblock_by_func(buffer, reinterpret_cast<gpointer>(OnBufferInsert), data);
    }
}

// Keys handed to the scrolled window of a multi-line box belong to its view.
gboolean OnScrollerKey(GtkWidget*, GdkEvent* e, gpointer data) {
    EditState* st = StateOf(static_cast<HWindow>(data));
    if (!st || !st->view || st->forwarding) return FALSE;
    st->forwarding = true;
    gboolean r = gtk_widget_event(st->view, e);
    if ((st = StateOf(static_cast<HWindow>(data))) != nullptr) st->forwarding = false;
    return r;
}

// The window system focuses the hosted widget (the scrolled window of a
// multi-line box); the view inside takes the focus over, so that its input
// method and caret work.
gboolean OnScrollerFocus(GtkWidget*, GdkEventFocus*, gpointer data) {
    EditState* st = StateOf(static_cast<HWindow>(data));
    if (st && st->view && !gtk_widget_has_focus(st->view)) gtk_widget_grab_focus(st->view);
    return FALSE;
}

void ApplyEditable(EditState& st) {
    if (st.entry) gtk_editable_set_editable(GTK_EDITABLE(st.entry), !st.readOnly);
    if (st.view) gtk_text_view_set_editable(GTK_TEXT_VIEW(st.view), !st.readOnly);
}

void ApplyPassword(EditState& st) {
    if (!st.entry) return;
    gtk_entry_set_visibility(GTK_ENTRY(st.entry), st.passwordChar == 0);
    if (st.passwordChar) {
        gtk_entry_set_invisible_char(GTK_ENTRY(st.entry), static_cast<gunichar>(st.passwordChar));
    }
}

void CreateWidget(EditState& st) {
    if (GetWindowBackend() != WindowBackend::Gtk || !GetNativeContainer(st.window)) return;
    HWindow h = st.window;
    if (Multiline(st)) {
        st.view = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(st.view), (st.style & ES_AUTOHSCROLL)
                                                                ? GTK_WRAP_NONE
                                                                : GTK_WRAP_WORD_CHAR);
        st.top = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(st.top), GTK_POLICY_AUTOMATIC,
                                       GTK_POLICY_AUTOMATIC);
        gtk_container_add(GTK_CONTAINER(st.top), st.view);
        GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(st.view));
        g_signal_connect(b, "insert-text", G_CALLBACK(OnBufferInsert), h);
        g_signal_connect(b, "changed", G_CALLBACK(OnChanged), h);
        g_signal_connect(st.top, "key-press-event", G_CALLBACK(OnScrollerKey), h);
        g_signal_connect(st.top, "key-release-event", G_CALLBACK(OnScrollerKey), h);
        gtk_widget_set_can_focus(st.top, TRUE);
        g_signal_connect_after(st.top, "focus-in-event", G_CALLBACK(OnScrollerFocus), h);
    } else {
        st.entry = gtk_entry_new();
        st.top = st.entry;
        gtk_entry_set_has_frame(GTK_ENTRY(st.entry), FALSE);
        gtk_entry_set_width_chars(GTK_ENTRY(st.entry), 1);
        g_signal_connect(st.entry, "insert-text", G_CALLBACK(OnEntryInsert), h);
        g_signal_connect(st.entry, "changed", G_CALLBACK(OnChanged), h);
    }
    st.css = gtk_css_provider_new();
    GtkWidget* styled[] = {st.top, st.view};
    for (GtkWidget* w : styled) {
        if (w) {
            gtk_style_context_add_provider(gtk_widget_get_style_context(w),
                                           GTK_STYLE_PROVIDER(st.css),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        }
    }
    g_signal_connect(st.top, "draw", G_CALLBACK(OnDraw), h);
    ApplyPassword(st);
    ApplyEditable(st);
    ApplyStyle(st, nullptr);
    if (!AttachNativeWidget(h, st.top)) {
        gtk_widget_destroy(st.top);
        g_object_unref(st.css);
        st.top = st.entry = st.view = nullptr;
        st.css = nullptr;
    }
}

void DropWidget(EditState& st) {
    // The window system destroys the hosted widget with the window; only the
    // handlers that reach this state go now.
    if (st.entry) g_signal_handlers_disconnect_by_data(st.entry, st.window);
    if (st.view) {
        g_signal_handlers_disconnect_by_data(gtk_text_view_get_buffer(GTK_TEXT_VIEW(st.view)),
                                             st.window);
    }
    if (st.top) g_signal_handlers_disconnect_by_data(st.top, st.window);
    if (st.css) g_object_unref(st.css);
    st.css = nullptr;
    st.top = st.entry = st.view = nullptr;
}

// --- selection ------------------------------------------------------------------

void GetSel(const EditState& st, int* start, int* end) {
    if (st.entry) {
        gint s = 0, e = 0;
        if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(st.entry), &s, &e)) {
            s = e = gtk_editable_get_position(GTK_EDITABLE(st.entry));
        }
        *start = std::min(s, e);
        *end = std::max(s, e);
        return;
    }
    if (st.view) {
        GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(st.view));
        GtkTextIter s, e;
        gtk_text_buffer_get_selection_bounds(b, &s, &e);
        // Offsets counted with CR LF line breaks.
        auto offset = [&](const GtkTextIter& it) {
            return gtk_text_iter_get_offset(&it) + gtk_text_iter_get_line(&it);
        };
        *start = offset(s);
        *end = offset(e);
        return;
    }
    *start = std::min(st.selStart, st.selEnd);
    *end = std::max(st.selStart, st.selEnd);
}

void SetSel(EditState& st, int start, int end) {
    const std::wstring text = TextOf(st);
    const int size = static_cast<int>(text.size());
    if (start < 0) {
        // A negative start removes the selection and keeps the caret.
        int s = 0, e = 0;
        GetSel(st, &s, &e);
        start = end = s;
    }
    if (end < 0) end = size;
    start = std::clamp(start, 0, size);
    end = std::clamp(end, 0, size);
    if (st.entry) {
        gtk_editable_select_region(GTK_EDITABLE(st.entry), start, end);
    } else if (st.view) {
        GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(st.view));
        // From CR LF offsets to buffer offsets: each CR before the point goes.
        auto bufferOffset = [&](int i) {
            int crs = 0;
            for (int k = 0; k < i && k < size; ++k) {
                if (text[static_cast<std::size_t>(k)] == L'\r') ++crs;
            }
            return i - crs;
        };
        GtkTextIter s, e;
        gtk_text_buffer_get_iter_at_offset(b, &s, bufferOffset(start));
        gtk_text_buffer_get_iter_at_offset(b, &e, bufferOffset(end));
        gtk_text_buffer_select_range(b, &s, &e);
    } else {
        st.selStart = start;
        st.selEnd = end;
    }
}

// --- offscreen editing ----------------------------------------------------------

void ModelReplaceSelection(HWindow h, EditState& st, const std::wstring& add) {
    int s = std::min(st.selStart, st.selEnd), e = std::max(st.selStart, st.selEnd);
    s = std::clamp(s, 0, static_cast<int>(st.text.size()));
    e = std::clamp(e, s, static_cast<int>(st.text.size()));
    std::wstring rest = st.text.substr(0, static_cast<std::size_t>(s)) +
                        st.text.substr(static_cast<std::size_t>(e));
    bool refused = false;
    std::wstring ok = Admit(st, Utf16Units(rest), add, &refused);
    if (ok.empty() && s == e) {
        if (refused) Notify(st, EN_MAXTEXT);
        return;
    }
    st.text = rest.insert(static_cast<std::size_t>(s), ok);
    st.selStart = st.selEnd = s + static_cast<int>(ok.size());
    st.modified = true;
    NotifyChanged(h);
    if (refused) {
        if (EditState* again = StateOf(h)) Notify(*again, EN_MAXTEXT);
    }
}

void ModelDelete(HWindow h, EditState& st, bool forward) {
    int s = std::min(st.selStart, st.selEnd), e = std::max(st.selStart, st.selEnd);
    if (s == e) {
        if (forward && e < static_cast<int>(st.text.size())) {
            ++e;
        } else if (!forward && s > 0) {
            --s;
        } else {
            return;
        }
        // A CR LF pair goes as one.
        if (!forward && s > 0 && st.text[static_cast<std::size_t>(s)] == L'\n' &&
            st.text[static_cast<std::size_t>(s - 1)] == L'\r') {
            --s;
        }
        if (forward && e < static_cast<int>(st.text.size()) &&
            st.text[static_cast<std::size_t>(e - 1)] == L'\r' &&
            st.text[static_cast<std::size_t>(e)] == L'\n') {
            ++e;
        }
    }
    st.text.erase(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
    st.selStart = st.selEnd = s;
    st.modified = true;
    NotifyChanged(h);
}

void ModelKey(HWindow h, EditState& st, int vk) {
    const int size = static_cast<int>(st.text.size());
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const int low = std::min(st.selStart, st.selEnd), high = std::max(st.selStart, st.selEnd);
    // With Shift the moving end of the selection goes; without, the caret
    // goes (a selection collapses to its side first).
    auto moveTo = [&](int pos) {
        pos = std::clamp(pos, 0, size);
        if (shift) {
            st.selEnd = pos;
        } else {
            st.selStart = st.selEnd = pos;
        }
    };
    switch (vk) {
        case VK_LEFT:
            moveTo(shift ? st.selEnd - 1 : (low != high ? low : low - 1));
            break;
        case VK_RIGHT:
            moveTo(shift ? st.selEnd + 1 : (low != high ? high : high + 1));
            break;
        case VK_HOME:
            moveTo(0);
            break;
        case VK_END:
            moveTo(size);
            break;
        case VK_DELETE:
            if (!st.readOnly) ModelDelete(h, st, true);
            break;
        default:
            break;
    }
}

void ModelChar(HWindow h, EditState& st, char32_t ch) {
    if (ch == 8) {
        if (!st.readOnly) ModelDelete(h, st, false);
        return;
    }
    if (ch == 1) {  // Ctrl+A
        st.selStart = 0;
        st.selEnd = static_cast<int>(st.text.size());
        return;
    }
    if (st.readOnly) return;
    if (ch == U'\r') {
        if (Multiline(st)) ModelReplaceSelection(h, st, L"\r\n");
        return;
    }
    if (ch < 0x20 && ch != U'\t') return;
    if (ch == U'\t' && !Multiline(st)) return;
    ModelReplaceSelection(h, st, std::wstring(1, static_cast<wchar_t>(ch)));
}

// --- the window procedure ------------------------------------------------------------

void SetText(HWindow h, EditState& st, const std::wstring& text) {
    ++st.settingText;
    if (st.entry) {
        std::string bytes = WideToUtf8(text);
        g_signal_handlers_block_by_func(st.entry, reinterpret_cast<gpointer>(OnEntryInsert), h);
        gtk_entry_set_text(GTK_ENTRY(st.entry), bytes.c_str());
        g_signal_handlers_unblock_by_func(st.entry, reinterpret_cast<gpointer>(OnEntryInsert), h);
    } else if (st.view) {
        GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(st.view));
        std::string bytes = ForWidget(text);
        g_signal_handlers_block_by_func(b, reinterpret_cast<gpointer>(OnBufferInsert), h);
        gtk_text_buffer_set_text(b, bytes.c_str(), static_cast<gint>(bytes.size()));
        g_signal_handlers_unblock_by_func(b, reinterpret_cast<gpointer>(OnBufferInsert), h);
    } else {
        st.text = text;
        st.selStart = st.selEnd = 0;
        if (!Multiline(st)) NotifyChanged(h);
    }
    if (EditState* again = StateOf(h)) {
        --again->settingText;
        again->modified = false;
    }
}

LResult EditProc(HWindow h, std::uint32_t message, WParam wParam, LParam lParam) {
    EditState* st = StateOf(h);
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CreateStruct*>(lParam);
            auto* state = new EditState();
            state->window = h;
            state->style = cs ? cs->style : GetWindowStyle(h);
            state->readOnly = (state->style & ES_READONLY) != 0;
            if ((state->style & ES_PASSWORD) && !(state->style & ES_MULTILINE)) {
                state->passwordChar = L'*';
            }
            SetProp(h, kStateProp, state);
            return DefWindowProc(h, message, wParam, lParam);
        }
        case WM_CREATE:
            if (st) CreateWidget(*st);
            return 0;
        case WM_NCDESTROY:
            if (st) {
                RemoveProp(h, kStateProp);
                DropWidget(*st);
                delete st;
            }
            return DefWindowProc(h, message, wParam, lParam);
        default:
            break;
    }
    if (!st) return DefWindowProc(h, message, wParam, lParam);
    switch (message) {
        case WM_SETTEXT:
            SetText(h, *st, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
            return 1;
        case WM_GETTEXTLENGTH:
            return Utf16Units(TextOf(*st));
        case WM_GETTEXT: {
            // wParam: buffer size in UTF-16 units of the caller's buffer;
            // here the buffer holds wide characters, one per code point.
            auto* buf = reinterpret_cast<wchar_t*>(lParam);
            if (!buf || wParam == 0) return 0;
            const std::wstring text = TextOf(*st);
            std::size_t n = std::min<std::size_t>(wParam - 1, text.size());
            std::copy_n(text.data(), n, buf);
            buf[n] = 0;
            return static_cast<LResult>(n);
        }
        case WM_SETFONT: {
            const auto* font = reinterpret_cast<const Font*>(wParam);
            st->font = font ? font->Desc() : GetDefaultGuiFontDesc();
            st->hasFont = font != nullptr;
            if (st->top) {
                st->appliedCss.clear();
                RefreshColours(h);
            }
            return 0;
        }
        case EM_LIMITTEXT:
            st->limit = wParam == 0 || wParam > static_cast<WParam>(kEditLargestLimit)
                            ? kEditLargestLimit
                            : static_cast<int>(wParam);
            return 0;
        case EM_GETLIMITTEXT:
            return st->limit;
        case EM_SETPASSWORDCHAR:
            if (Multiline(*st)) return 0;
            st->passwordChar = static_cast<wchar_t>(wParam);
            ApplyPassword(*st);
            InvalidateRect(h, nullptr, false);
            return 0;
        case EM_GETPASSWORDCHAR:
            return st->passwordChar;
        case EM_SETREADONLY:
            st->readOnly = wParam != 0;
            ApplyEditable(*st);
            if (st->top) RefreshColours(h);
            return 1;
        case EM_SETMODIFY:
            st->modified = wParam != 0;
            return 0;
        case EM_GETMODIFY:
            return st->modified ? 1 : 0;
        case EM_SETMARGINS:
            if (wParam & EC_LEFTMARGIN) st->leftMargin = GetXParam(lParam);
            if (wParam & EC_RIGHTMARGIN) st->rightMargin = GetYParam(lParam);
            if (st->top) {
                st->appliedCss.clear();
                RefreshColours(h);
            }
            return 0;
        case EM_SETSEL: {
            const std::wstring text = TextOf(*st);
            const int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
            const int end = static_cast<int>(lParam);
            SetSel(*st, start < 0 ? -1 : FromUnits(text, start),
                   end < 0 ? -1 : FromUnits(text, end));
            return 0;
        }
        case EM_GETSEL: {
            int s = 0, e = 0;
            GetSel(*st, &s, &e);
            const std::wstring text = TextOf(*st);
            return MakeLParam(ToUnits(text, s), ToUnits(text, e));
        }
        case WM_ENABLE:
            if (st->entry) gtk_widget_set_sensitive(st->entry, wParam != 0);
            if (st->view) gtk_widget_set_sensitive(st->view, wParam != 0);
            return 0;
        case WM_CONTEXTMENU:
            if (st->entry || st->view) {
                gboolean shown = FALSE;
                g_signal_emit_by_name(st->entry ? st->entry : st->view, "popup-menu", &shown);
            }
            return 0;
        case WM_KEYDOWN:
            if (!st->top) ModelKey(h, *st, static_cast<int>(wParam));
            return DefWindowProc(h, message, wParam, lParam);
        case WM_CHAR:
            if (!st->top) ModelChar(h, *st, static_cast<char32_t>(wParam));
            return 0;
        case WM_PAINT: {
            PaintStruct ps;
            if (!BeginPaint(h, &ps)) return 0;
            if (ps.dc && !st->top) {
                // The offscreen box draws its text plainly, masked when it
                // shows a password character.
                EditColors colors;
                HWindow parent = GetParent(h);
                const bool staticLook = st->readOnly || !IsWindowEnabled(h);
                if (parent) {
                    SendMessage(parent, staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                reinterpret_cast<WParam>(&colors), reinterpret_cast<LParam>(h));
                }
                Rect client;
                GetClientRect(h, &client);
                ps.dc->FillRect(client, colors.backColor);
                std::wstring shown =
                    st->passwordChar ? std::wstring(st->text.size(), st->passwordChar) : st->text;
                Rect r = client;
                r.left += st->leftMargin;
                r.right -= st->rightMargin;
                ps.dc->SelectFont(Font::Create(st->font));
                ps.dc->SetTextColor(colors.textColor);
                ps.dc->DrawText(shown, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
            EndPaint(h, &ps);
            return 0;
        }
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterEditClass() {
    WindowClassInfo info;
    info.name = kEditClassName;
    info.style = CS_DBLCLKS;
    info.proc = EditProc;
    info.cursor = LoadStandardCursor(IDC_IBEAM);
    bool exists = false;
    return RegisterWindowClass(info, &exists) || exists;
}

bool IsEditNative(HWindow edit) {
    EditState* st = StateOf(edit);
    return st && st->top;
}

bool GetEditSelection(HWindow edit, int* start, int* end) {
    EditState* st = StateOf(edit);
    if (!st) return false;
    int s = 0, e = 0;
    GetSel(*st, &s, &e);
    const std::wstring text = TextOf(*st);
    if (start) *start = ToUnits(text, s);
    if (end) *end = ToUnits(text, e);
    return true;
}

}  // namespace Korvane::platform
