#!/usr/bin/env python3
"""The house rules of the sources, checked on what the compiler read.

The include rules are checked on the include graph of a configured and built
tree (`ninja -t deps`: every header each object was compiled from, however it
was spelled and through whichever header it came), not on the spelling of
`#include` lines. The look-up rules are checked on the sources.

  layers    a library folder of src/ reads only the folders below it;
  features  the main window's features (src/app/<feature>/) reach the window
            through its host and never read app/ZRTomelWnd.h;
  toolkit   nothing above src/platform reads a toolkit, transport or X
            header, however indirectly, nor includes a POSIX header itself;
  linking   the reader's link line holds no main-program library;
  look-ups  a control is taken as a type with As<T>() or a typed
            FindControl<T>(), never by casting what GetInterface returns, and
            code above the framework (src/ui) does not call GetInterface;
  threads   a listener that request or worker threads call (THREAD_LISTENERS)
            reaches a window or control only through a relay of
            src/shared/MCUiRelays.h, which queues each call on the UI-thread
            road (ZRUiLink): a window or control implements such a listener
            only where a relay of it exists;
  fields    no public state above src/platform: a class declared in a header
            has no public non-static data member (a struct with no private
            or protected section is a value record and may; static
            constants and nested types are no state). The headers are read
            by class_members.py.

Usage: check_house.py [--top DIR] [--build DIR] [--deps FILE]
Exit status 1 with one line a finding, 0 with a summary line otherwise.
"""
import argparse
import os
import re
import subprocess
import sys

import class_members

# What each library folder of src/ may read besides itself.
LAYERS = {
    "platform": set(),
    "base": {"platform"},
    "database": {"base", "platform"},
    "sites": {"database", "base", "platform"},
    "ui": {"base", "platform"},
    "export": {"sites", "database", "base", "platform"},
    "service": {"sites", "database", "base", "platform"},
    "shared": {"service", "export", "ui", "sites", "database", "base", "platform"},
    "app": {"shared", "service", "export", "ui", "sites", "database", "base", "platform"},
    "reader": {"shared", "service", "export", "ui", "sites", "database", "base", "platform"},
}

# Headers of the libraries that only src/platform wraps, read at any depth.
TOOLKIT = re.compile(
    r"/usr/include/(?:gtk-3\.0|gdk-pixbuf-2\.0|webkitgtk-[0-9.]+|libsoup-[0-9.]+|glib-2\.0|"
    r"x86_64-linux-gnu/curl|curl|X11|cairo|pango-1\.0|harfbuzz|fontconfig|"
    r"libayatana-appindicator3-0\.1|keybinder-3\.0|atk-1\.0)/")
# POSIX and system headers nothing above src/platform includes itself (the
# standard library includes some of them for its own use, so only direct
# includes are checked).
POSIX_INCLUDE = re.compile(
    r"^\s*#\s*include\s*<(?:unistd|fcntl|dirent|pwd|grp|dlfcn|signal|pthread|iconv|spawn|"
    r"poll|termios|sys/[a-z_]+|netinet/[a-z_]+|arpa/[a-z_]+)\.h>", re.M)

OBJECT = re.compile(r"^(\S+?)\.o: #deps")
SOURCE_OF_OBJECT = re.compile(r"(?:^|/)src/(\w+)/CMakeFiles/[^/]+\.dir/(.+)$")
SRC_HEADER = re.compile(r"(?:^|/)src/(\w+)/(.+)$")


def read_deps(text, top):
    """{source path relative to src/: [header paths relative to src/ or absolute]}"""
    graph = {}
    current = None
    for line in text.splitlines():
        if not line.startswith(" "):
            current = None
            m = OBJECT.match(line)
            if m:
                s = SOURCE_OF_OBJECT.search(m.group(1))
                if s:
                    current = s.group(1) + "/" + s.group(2)
                    graph[current] = []
            continue
        if current is None:
            continue
        path = line.strip()
        if not path:
            continue
        if not path.startswith("/usr/"):
            norm = os.path.normpath(path)
            h = SRC_HEADER.search(norm.replace(os.sep, "/"))
            path = "src/" + h.group(1) + "/" + h.group(2) if h else norm
        graph[current].append(path)
    return graph


def check_layers(graph):
    found = []
    for source, headers in sorted(graph.items()):
        folder = source.split("/", 1)[0]
        allowed = LAYERS.get(folder)
        if allowed is None:
            continue
        for h in headers:
            if not h.startswith("src/"):
                continue
            other = h.split("/")[1]
            if other != folder and other in LAYERS and other not in allowed:
                found.append(f"layers: src/{source} reads {h} (src/{folder} may not read src/{other})")
    return found


def check_features(graph):
    found = []
    for source, headers in sorted(graph.items()):
        parts = source.split("/")
        if parts[0] != "app" or len(parts) < 3:
            continue
        if "src/app/ZRTomelWnd.h" in headers:
            found.append(f"features: src/{source} reads src/app/ZRTomelWnd.h (reach the window through MCFeatureHost)")
    return found


def check_toolkit(graph, sources):
    found = []
    for source, headers in sorted(graph.items()):
        if source.startswith("platform/"):
            continue
        first = next((h for h in headers if TOOLKIT.match(h)), None)
        if first:
            found.append(f"toolkit: src/{source} reads {first} (only src/platform wraps it)")
    for path, text in sources:
        if path.startswith("src/platform/"):
            continue
        m = POSIX_INCLUDE.search(text)
        if m:
            found.append(f"toolkit: {path} includes {m.group(0).strip()} (only src/platform may)")
    return found


def check_link_line(line):
    if not line:
        return ["linking: no link line for tomelreader"]
    if re.search(r"(^|[/ ])libtomel_app\.a|(^| )-ltomel_app( |$)", line):
        return ["linking: the reader links the main program's library tomel_app"]
    return []


COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
CLASS_BASE = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{")
BASE_NAME = re.compile(r"(?:public|protected|private)?\s*(?:virtual\s+)?([\w:]+)")
CAST_OF_INTERFACE = re.compile(r"static_cast<[^>]*\*\s*>\s*\([^;]*?GetInterface\s*\(")
CALL_OF_INTERFACE = re.compile(r"(?:->|\.)\s*GetInterface\s*\(")
DYNAMIC_CAST = re.compile(r"dynamic_cast<\s*(?:const\s+)?([\w:]+)\s*\*\s*>")
AS_DEFINITION = "src/ui/core/ZRControl.h"

# Interfaces whose methods run on request or worker threads.
THREAD_LISTENERS = {"IWinHttp", "IBook", "IBookDLMgr", "ISearchStory", "ISearchStoryManager",
                    "IStoryConcern", "IStoryDownLoad", "IStoryReader", "IStoryExportHTML",
                    "IExportText", "IExportEPUB"}
# The roots of everything that lives on the UI thread.
UI_ROOTS = {"ZRControl", "ZRWindowWnd", "ZRWindowImplBase"}


def class_bases(sources):
    """{class: (path, {direct base names})} of every class with bases."""
    bases = {}
    for path, text in sources:
        for m in CLASS_BASE.finditer(text):
            names = {BASE_NAME.match(b.strip()).group(1).split("::")[-1]
                     for b in m.group(2).split(",") if b.strip()}
            bases.setdefault(m.group(1), (path, set()))[1].update(names)
    return bases


def ancestors(bases, cls):
    seen = set()
    todo = [cls]
    while todo:
        for b in bases.get(todo.pop(), ("", set()))[1]:
            if b not in seen:
                seen.add(b)
                todo.append(b)
    return seen


def control_classes(bases):
    return {"ZRControl"} | {c for c in bases if "ZRControl" in ancestors(bases, c)}


RELAYS = "src/shared/MCUiRelays.h"


def check_threads(sources):
    found = []
    bases = class_bases(strip_comments(sources))
    relayed = set()
    for cls, (path, direct) in bases.items():
        if path == RELAYS:
            relayed |= direct & THREAD_LISTENERS
    for cls, (path, _) in sorted(bases.items()):
        above = ancestors(bases, cls)
        unrelayed = sorted((above & THREAD_LISTENERS) - relayed)
        if unrelayed and above & UI_ROOTS:
            found.append(f"threads: {path}: {cls} lives on the UI thread but implements "
                         f"{', '.join(unrelayed)}, which other threads call and no relay of "
                         f"{RELAYS} carries")
    return found


def strip_comments(sources):
    return [(p, COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), t)) for p, t in sources]


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def check_lookups(sources):
    found = []
    stripped = strip_comments(sources)
    controls = control_classes(class_bases(stripped))
    for path, text in stripped:
        for m in CAST_OF_INTERFACE.finditer(text):
            found.append(f"look-ups: {path}:{line_of(text, m.start())} casts what GetInterface returns (use As<T>())")
        if not path.startswith("src/ui/"):
            for m in CALL_OF_INTERFACE.finditer(text):
                found.append(f"look-ups: {path}:{line_of(text, m.start())} calls GetInterface above the framework (use As<T>())")
        if path != AS_DEFINITION:
            for m in DYNAMIC_CAST.finditer(text):
                if m.group(1).split("::")[-1] in controls:
                    found.append(f"look-ups: {path}:{line_of(text, m.start())} takes a control by dynamic_cast (use As<T>())")
    return found


def check_fields(sources):
    found = []
    for path, text in sources:
        if path.startswith("src/platform/") or not path.endswith(".h"):
            continue
        for cls, member in class_members.public_fields(text):
            found.append(f"fields: {path}:{member.line}: {cls.key} {cls.qualified} has the public "
                         f"data member {member.name} (keep it private behind methods, or make a "
                         "value record a struct with no private section)")
    return found


def read_sources(top):
    out = []
    for root, dirs, files in os.walk(os.path.join(top, "src")):
        dirs.sort()
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                full = os.path.join(root, name)
                with open(full, encoding="utf-8", errors="replace") as f:
                    out.append((os.path.relpath(full, top).replace(os.sep, "/"), f.read()))
    return out


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--top", default=os.path.dirname(os.path.dirname(here)))
    ap.add_argument("--build")
    ap.add_argument("--deps", help="the output of `ninja -t deps` (read from the build when absent)")
    ap.add_argument("--link-line", help="the reader's link line (read from the build when absent)")
    args = ap.parse_args(argv)
    build = args.build or os.path.join(args.top, "build")

    if args.deps:
        with open(args.deps, encoding="utf-8", errors="replace") as f:
            deps = f.read()
    else:
        if not os.path.isfile(os.path.join(build, "build.ninja")):
            print(f"check-house: {build} is not a configured build folder", file=sys.stderr)
            return 1
        deps = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                              capture_output=True, text=True).stdout
    link_line = args.link_line
    if link_line is None:
        commands = subprocess.run(["ninja", "-C", build, "-t", "commands", "tomelreader"],
                                  capture_output=True, text=True).stdout.strip().splitlines()
        link_line = commands[-1] if commands else ""

    graph = read_deps(deps, args.top)
    if not any(s.startswith(("app/", "reader/")) for s in graph):
        print("check-house: the build holds no compiled program sources (build it first)", file=sys.stderr)
        return 1
    sources = read_sources(args.top)
    found = (check_layers(graph) + check_features(graph) + check_toolkit(graph, sources)
             + check_link_line(link_line) + check_lookups(sources) + check_threads(sources)
             + check_fields(sources))
    for line in found:
        print("check-house: " + line, file=sys.stderr)
    if found:
        return 1
    print(f"check-house: {len(graph)} objects and {len(sources)} sources keep the house rules")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
