"""The house check finds each kind of fault planted in a small tree, and
nothing in the same tree without it."""
import contextlib
import io
import os
import tempfile
import textwrap
import unittest

import check_house

CLEAN_SOURCES = {
    "src/ui/core/ZRControl.h": """
        class ZRControl { public: template <class T> T* As() { return dynamic_cast<T*>(this); } };
        class ZRWindowImplBase {};
    """,
    "src/ui/controls/ZRButton.h": "class ZRButton : public ZRControl {};",
    "src/ui/controls/ZRMenu.cpp": "void* f(ZRControl* c) { return c->GetInterface(3) ? c : nullptr; }",
    "src/sites/ZRStoryReader.h": "class IStoryReader {}; class IBook {};",
    "src/shared/MCUiRelays.h": "class MCBookRelay : public IBook {};",
    "src/app/shelf/MCShelfFeature.cpp": "ZRButton* f(ZRControl* c) { return c->As<ZRButton>(); }",
    "src/app/shelf/MCCover.h": "class MCCover : public ZRControl, public IBook {};",
    "src/app/ZRTomelWnd.h": "class ZRTomelWnd : public ZRWindowImplBase {};",
}

CLEAN_DEPS = {
    "app/shelf/MCShelfFeature.cpp": ["../src/app/MCFeatureHost.h", "../src/ui/core/ZRControl.h",
                                     "/usr/include/c++/12/string", "/usr/include/unistd.h"],
    "app/ZRTomelWnd.cpp": ["../src/app/ZRTomelWnd.h", "../src/shared/MCUiRelays.h"],
    "reader/ZRTomelReaderWnd.cpp": ["../src/shared/MCUiRelays.h", "../src/ui/core/ZRControl.h"],
    "ui/controls/ZRMenu.cpp": ["../src/platform/gui/Window.h"],
    "platform/gui/Window.cpp": ["/usr/include/gtk-3.0/gtk/gtk.h"],
}

READER_LINK = "g++ -o bin/tomelreader src/reader/libtomel_reader.a src/shared/libtomel_shared.a"


def ninja_deps(deps):
    out = []
    for source, headers in deps.items():
        folder, rest = source.split("/", 1)
        out.append(f"src/{folder}/CMakeFiles/tomel_{folder}.dir/{rest}.o: #deps {len(headers)}, "
                   "deps mtime 1 (VALID)")
        out.extend("    " + h for h in [f"../src/{source}"] + headers)
        out.append("")
    return "\n".join(out)


class HouseCheck(unittest.TestCase):
    def run_check(self, sources=None, deps=None, link=READER_LINK):
        with tempfile.TemporaryDirectory() as top:
            for path, text in {**CLEAN_SOURCES, **(sources or {})}.items():
                os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(top, path), "w", encoding="utf-8") as f:
                    f.write(textwrap.dedent(text))
            deps_file = os.path.join(top, "deps.txt")
            with open(deps_file, "w", encoding="utf-8") as f:
                f.write(ninja_deps({**CLEAN_DEPS, **(deps or {})}))
            errors = io.StringIO()
            with contextlib.redirect_stderr(errors), contextlib.redirect_stdout(io.StringIO()):
                status = check_house.main(["--top", top, "--deps", deps_file, "--link-line", link])
            return status, errors.getvalue().splitlines()

    def test_the_clean_tree_passes(self):
        status, findings = self.run_check()
        self.assertEqual((status, findings), (0, []))

    def test_each_planted_fault_is_found_by_its_rule(self):
        cases = [
            ("a feature reaching the window through another header",
             dict(deps={"app/search/MCSearchFeature.cpp": ["../src/app/search/Helper.h",
                                                           "../src/app/ZRTomelWnd.h"]}),
             "features: src/app/search/MCSearchFeature.cpp reads src/app/ZRTomelWnd.h"),
            ("a feature spelling the window's header relatively",
             dict(deps={"app/tray/MCTray.cpp": ["../src/app/tray/../ZRTomelWnd.h"]}),
             "features: src/app/tray/MCTray.cpp reads src/app/ZRTomelWnd.h"),
            ("the reader reading the main program",
             dict(deps={"reader/ZRTomelReaderWnd.cpp": ["../src/app/MCMessages.h"]}),
             "layers: src/reader/ZRTomelReaderWnd.cpp reads src/app/MCMessages.h"),
            ("a lower layer reading an upper one",
             dict(deps={"database/MCBookDataBase.cpp": ["../src/sites/MCBook.h"]}),
             "layers: src/database/MCBookDataBase.cpp reads src/sites/MCBook.h"),
            ("the toolkit read above the platform layer",
             dict(deps={"ui/core/ZRPaintManager.cpp": ["/usr/include/gtk-3.0/gdk/gdk.h"]}),
             "toolkit: src/ui/core/ZRPaintManager.cpp reads /usr/include/gtk-3.0/gdk/gdk.h"),
            ("a POSIX header included above the platform layer",
             dict(sources={"src/base/Files.cpp": "#include <sys/stat.h>\n"}),
             "toolkit: src/base/Files.cpp includes #include <sys/stat.h>"),
            ("the reader linking the main program",
             dict(link=READER_LINK + " src/app/libtomel_app.a"),
             "linking: the reader links the main program's library"),
            ("a cast of what GetInterface returns",
             dict(sources={"src/ui/controls/ZRCombo.cpp":
                           "auto* o = c ? static_cast<ZROption*>(\n    c->GetInterface(9)) : nullptr;"}),
             "look-ups: src/ui/controls/ZRCombo.cpp:1 casts what GetInterface returns"),
            ("GetInterface called above the framework",
             dict(sources={"src/app/shelf/MCSortList.cpp": "\nbool b = c->GetInterface(31);"}),
             "look-ups: src/app/shelf/MCSortList.cpp:2 calls GetInterface above the framework"),
            ("a control taken by dynamic_cast",
             dict(sources={"src/reader/dialogs/Chrome.cpp": "auto* b = dynamic_cast<ZRButton*>(c);"}),
             "look-ups: src/reader/dialogs/Chrome.cpp:1 takes a control by dynamic_cast"),
            ("a window implementing a request-thread listener that has no relay",
             dict(sources={"src/reader/ZRTomelReaderWeb.h":
                           "class ZRTomelReaderWeb : public ZRButton, public IStoryReader {};"}),
             "threads: src/reader/ZRTomelReaderWeb.h: ZRTomelReaderWeb lives on the UI thread but "
             "implements IStoryReader"),
            ("a class with a public field",
             dict(sources={"src/sites/MCPlanted.h": """
                 class MCPlanted : public IBook {
                 public:
                     MCPlanted() : count_{0}, name_{L"{"} {}
                     std::wstring SiteID;
                     int Count() const { return count_; }
                 private:
                     int count_;
                     std::wstring name_;
                 };"""}),
             "fields: src/sites/MCPlanted.h:5: class MCPlanted has the public data member SiteID"),
            ("a struct with a private section and a public field",
             dict(sources={"src/base/Planted.h":
                           "struct Planted {\n    int size = 0;\nprivate:\n    int kept_ = 0;\n};"}),
             "fields: src/base/Planted.h:2: struct Planted has the public data member size"),
            ("a public field after a macro, declared over lines with a lambda as initialiser",
             dict(sources={"src/app/MCPlanted.h": """
                 ZR_PLANTED_ID(MCPlanted, 3)
                 class MCPlanted {
                 public:
                     std::function<bool(int, const std::wstring&)>
                         onDone = [](int, const std::wstring& s) { return s.empty(); };
                 };"""}),
             "fields: src/app/MCPlanted.h:6: class MCPlanted has the public data member onDone"),
            ("a public pointer to a function",
             dict(sources={"src/ui/ZRPlanted.h": "class ZRPlanted {\npublic:\n"
                                                 "    void (*visit)(ZRPlanted&, int) = nullptr;\n};"}),
             "fields: src/ui/ZRPlanted.h:3: class ZRPlanted has the public data member visit"),
            ("the second name of a public declaration",
             dict(sources={"src/ui/ZRPlanted.h": "class ZRPlanted {\npublic:\n    void Run();\n"
                                                 "    int width{0}, height = 1;\n};"}),
             "fields: src/ui/ZRPlanted.h:4: class ZRPlanted has the public data member height"),
            ("a public field of a class nested in a private section",
             dict(sources={"src/app/MCOuter.h": """
                 class MCOuter {
                 private:
                     class Watch : public IBook {
                     public:
                         IBook* next = nullptr;
                     };
                     Watch watch_;
                 };"""}),
             "fields: src/app/MCOuter.h:6: class MCOuter::Watch has the public data member next"),
        ]
        for name, planted, expected in cases:
            with self.subTest(name):
                status, findings = self.run_check(**planted)
                self.assertEqual(status, 1, findings)
                self.assertTrue(any(expected in f for f in findings), findings)

    def test_records_constants_methods_and_private_state_are_not_faults(self):
        status, findings = self.run_check(sources={
            "src/database/MCRecords.h": """
                // A value record.
                struct MCRecord {
                    std::wstring SiteID;
                    int count = 0;
                    bool operator==(const MCRecord&) const = default;
                };
                union MCValue { int i; double d; };
            """,
            "src/sites/MCPlain.h": """
                // class MCComment { public: int commented; };
                #define ZR_FIELD(x) int x;
                class MCPlain : public IBook {
                public:
                    static constexpr int kClassId = 7;
                    static inline int instances = 0;
                    using Handler = std::function<void(int)>;
                    enum class Kind { A, B };
                    struct Row { int a; int b; };
                    friend class MCFriend;
                    MCPlain() : size_(1), name_{L"x"} {}
                    explicit MCPlain(int size) : size_(size) { Grow(); }
                    ~MCPlain() override = default;
                    template <class T> T* As() { return nullptr; }
                    std::wstring Name() const { return name_ + L"\"{public: int x;}\""; }
                    void Each(void (*visit)(int), bool (MCPlain::*test)(int) const);
                    bool operator<(const MCPlain& other) const { return size_ < other.size_; }
                    auto Size() const -> int { return size_; }
                    [[nodiscard]] bool Empty() const;
                    void OnCover(MCBook*, bool) override {}
                protected:
                    int shared_ = 0;
                private:
                    // A private helper: its own members are out of reach.
                    class Impl {
                        int hidden = 0;
                    };
                    struct Helper : public IBook { int next = 0; };
                    void Grow();
                    int size_;
                    std::wstring name_;
                    union { int i_; float f_; };
                    std::function<void()> done_ = [] { int local = 0; (void)local; };
                };
            """,
            "src/platform/gui/Window.h": "class Window { public: void* handle = nullptr; };",
            "src/app/shelf/MCLocal.cpp": "class MCLocal { public: int count = 0; };",
        })
        self.assertEqual((status, findings), (0, []))

    def test_comments_and_the_framework_own_calls_are_not_faults(self):
        status, findings = self.run_check(sources={
            "src/app/shelf/MCNote.cpp": "// static_cast<ZRButton*>(c->GetInterface(5)) was the old way\n"
                                        "/* dynamic_cast<ZRButton*>(c) */\n",
            "src/app/shelf/MCBookShelf.cpp": "void* MCBookShelf::GetInterface(int id) "
                                             "{ return ZRContainer::GetInterface(id); }",
        })
        self.assertEqual((status, findings), (0, []))


if __name__ == "__main__":
    unittest.main()
