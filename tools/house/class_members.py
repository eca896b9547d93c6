#!/usr/bin/env python3
"""The data members of the classes a C++ header declares, read by a scanner.

Comments, string and character literals and preprocessor lines are dropped
first (both arms of an #if are read); the tokens are then read declaration by
declaration, scope by scope: namespaces, classes, structs and unions (nested
ones too, each with its own access), enums, templates, function bodies,
constructor initialiser lists, default member initialisers (after `=` or in
braces), attributes, invocations of function-like macros (names in capitals,
with or without a semicolon) and declarations over several lines. A member
declaration is a function when it has a parameter list outside template
arguments (or names an operator), and a data member otherwise; `static`
members, type aliases, friends and nested types are no data members.

  public_fields(text)   the public non-static data members of every class
                        that is not a value record: a `class`, or a `struct`
                        or union with a private or protected section.

Usage: class_members.py [--top DIR] [FOLDER...]
Lists the public data fields of the headers under the folders (default: src
without src/platform), one a line, and their count.
"""
import argparse
import os
import re
import sys
from dataclasses import dataclass, field

_TOKEN = re.compile(r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s]{0,16})\((?:.|\n)*?\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|[uUL])?'(?:\\.|[^'\\\n])+')
  | (?P<number>\.?\d(?:[\w.]|'(?=\w)|[eEpP][+-])*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<scope>::)
  | (?P<arrow>->)
  | (?P<punct>.)
""", re.X | re.S)
_DIRECTIVE = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)

_ACCESS = ("public", "protected", "private")
_CLASS_KEYS = ("class", "struct", "union")
_NOT_DATA = {"using", "typedef", "friend", "static_assert", "template", "namespace"}
_SPECIFIERS = {"inline", "constexpr", "consteval", "constinit", "virtual", "explicit", "extern",
               "mutable", "thread_local", "volatile", "const", "typename", "unsigned", "signed",
               "short", "long", "int", "char", "bool", "float", "double", "void", "auto",
               "final", "override", "noexcept", "decltype", "alignas", "class", "struct",
               "union", "enum"}


@dataclass
class Member:
    name: str
    line: int
    access: str


@dataclass
class ClassInfo:
    key: str  # class, struct or union
    name: str
    line: int
    qualified: str
    private_section: bool = False
    data: list = field(default_factory=list)  # non-static data members

    def is_value_record(self):
        return self.key != "class" and not self.private_section


def tokens(text):
    """[(token, line)] of the text without comments, literals' contents and
    preprocessor lines (literals become one token each)."""
    text = _DIRECTIVE.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    out = []
    line = 1
    for m in _TOKEN.finditer(text):
        kind = m.lastgroup
        value = m.group(0)
        if kind in ("ident", "scope", "arrow", "punct", "number"):
            out.append((value, line))
        elif kind in ("raw", "string", "char"):
            out.append(('""', line))
        line += value.count("\n")
    return out


_IDENT = re.compile(r"[A-Za-z_]\w*$")
_MACRO = re.compile(r"[A-Z][A-Z0-9_]+$")


def _pointer_declarator(words, k):
    """Where words[k] opens a pointer declarator, `(*name`, `(&name` or
    `(Class::*name`: the index of the name; else None."""
    if k >= len(words) or words[k] != "(":
        return None
    j = k + 1
    while j + 1 < len(words) and _IDENT.match(words[j]) and words[j + 1] == "::":
        j += 2
    if j < len(words) and words[j] in ("*", "&", "^"):
        while j < len(words) and words[j] in ("*", "&", "^", "const", "volatile"):
            j += 1
        return j
    return None


class _Scanner:
    def __init__(self, text):
        self.toks = tokens(text)
        self.n = len(self.toks)
        self.classes = []

    def tok(self, i):
        return self.toks[i][0] if i < self.n else ""

    def skip_balanced(self, i):
        """From an opening (, [ or { at i: the index after its closing one."""
        depth = 0
        while i < self.n:
            t = self.tok(i)
            if t in "([{":
                depth += 1
            elif t in ")]}":
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
        return i

    def skip_template_head(self, i):
        """From `template` at i: the index after its closing `>`."""
        i += 1
        if self.tok(i) != "<":
            return i
        depth = 0
        while i < self.n:
            t = self.tok(i)
            if t in "([{":
                i = self.skip_balanced(i)
                continue
            if t == "<":
                depth += 1
            elif t == ">":
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
        return i

    def body(self, i, owner, access):
        """Reads declarations from i to the scope's closing brace; returns the
        index after it."""
        while i < self.n:
            t = self.tok(i)
            if t == "}":
                return i + 1
            if t == ";":
                i += 1
            elif owner is not None and t in _ACCESS and self.tok(i + 1) == ":":
                access = t
                if t != "public":
                    owner.private_section = True
                i += 2
            elif t == "namespace" or (t == "inline" and self.tok(i + 1) == "namespace"):
                while i < self.n and self.tok(i) not in ("{", ";"):
                    i += 1
                i = self.body(i + 1, None, "public") if self.tok(i) == "{" else i + 1
            elif t == "extern" and self.tok(i + 1) == '""' and self.tok(i + 2) == "{":
                i = self.body(i + 3, None, "public")
            else:
                i = self.declaration(i, owner, access)
        return i

    def declaration(self, i, owner, access):
        if _MACRO.match(self.tok(i)) and self.tok(i + 1) == "(":
            # A function-like macro's invocation, with or without a semicolon.
            return self.skip_balanced(i + 1)
        start = i
        while self.tok(i) == "template":
            i = self.skip_template_head(i)
        templated = i != start
        decl = []  # (token, line) without bodies and initialiser braces
        depth = 0
        function = False
        init_list = False
        assigned = False
        nested = None  # (ClassInfo or None for an enum, index in decl of its body)
        while i < self.n:
            t, line = self.toks[i]
            if depth == 0 and t in (";", "}"):
                if t == ";":
                    i += 1
                break
            if t == "[" and self.tok(i + 1) == "[":
                i = self.skip_balanced(i)  # an attribute: no part of what is declared
                continue
            if t in "([":
                if depth == 0 and t == "(" and not assigned and not function:
                    function = self.is_parameter_list(decl, i)
                depth += 1
            elif t in ")]":
                depth -= 1
            elif t == "=" and depth == 0:
                assigned = True
            elif t == ":" and depth == 0 and function:
                init_list = True
            elif t == "operator" and depth == 0 and not assigned:
                function = True
            if t == "{" and depth == 0:
                key = self.type_key(decl)
                if key and not assigned and not function and nested is None:
                    info, i = self.nested_type(i, key, decl, owner)
                    nested = (info, len(decl))
                    decl.append(("{}", line))
                    continue
                i = self.skip_balanced(i)
                if function and not (init_list and decl and re.match(r"\w|>", decl[-1][0])):
                    break  # the function's body ends the declaration
                decl.append(("{}", line))
                continue
            if t == "{":
                depth += 1
            elif t == "}":
                depth -= 1
            decl.append((t, line))
            i += 1
        if owner is not None and not function and not templated:
            self.record(decl, nested, owner, access)
        return i

    def is_parameter_list(self, decl, i):
        """Whether the `(` at i after `decl` opens a parameter list (not one
        inside template arguments, a pointer declarator or an attribute's or
        specifier's arguments)."""
        if _pointer_declarator([t for t, _ in self.toks[i:i + 8]], 0) is not None:
            return False
        angle = 0
        for t, _ in decl:
            if t == "<":
                angle += 1
            elif t == ">" and angle:
                angle -= 1
        if angle or not decl:
            return False
        last = decl[-1][0]
        if last in ("alignas", "decltype", "__attribute__", "__declspec", "sizeof", "noexcept"):
            return False
        return bool(re.match(r"[A-Za-z_~]", last)) or last in (">", "]")

    @staticmethod
    def type_key(decl):
        """class/struct/union/enum where the declaration so far introduces a
        type body, else None."""
        words = [t for t, _ in decl if t != "typedef"]
        if words and words[0] in _CLASS_KEYS + ("enum",):
            return words[0]
        return None

    def nested_type(self, i, key, decl, owner):
        """Reads a class or enum body at i; returns (ClassInfo or None, index
        after the body)."""
        if key == "enum":
            return None, self.skip_balanced(i)
        # The name: the first identifier after the key (and its alignment).
        name = ""
        words = [t for t, _ in decl]
        k = words.index(key) + 1
        while k < len(words) and words[k] not in (":", "{"):
            if words[k] == "alignas":
                k += 2
                depth = 1
                while k < len(words) and depth:
                    depth += {"(": 1, ")": -1}.get(words[k], 0)
                    k += 1
                continue
            if _IDENT.match(words[k]):
                name = words[k]
                break
            k += 1
        line = decl[0][1]
        qualified = (owner.qualified + "::" if owner else "") + (name or "(anonymous)")
        info = ClassInfo(key, name, line, qualified)
        self.classes.append(info)
        end = self.body(i + 1, info, "private" if key == "class" else "public")
        return info, end

    def record(self, decl, nested, owner, access):
        """Adds the data members a member declaration declares to its owner."""
        words = [t for t, _ in decl]
        head = words[:next((k for k, t in enumerate(words) if t in ("=", "{}")), len(words))]
        if not words or words[0] in _NOT_DATA or "static" in head or "typedef" in head:
            return
        if nested is not None:
            info, at = nested
            trailer = decl[at + 1:] if at < len(decl) else []
            if not any(re.match(r"[A-Za-z_]", t) for t, _ in trailer):
                if info is not None and not info.name and owner is not None:
                    # An anonymous union or struct: its members are the owner's.
                    for m in info.data:
                        owner.data.append(Member(m.name, m.line, access))
                    self.classes.remove(info)
                return
            decl = trailer
        elif words[0] in _CLASS_KEYS + ("enum",) and all(
                re.match(r"\w", t) or t in ("::", ":", "<", ">", ",") for t in words):
            return  # a forward declaration
        for segment in self.declarators(decl):
            name = self.declarator_name(segment)
            if name:
                owner.data.append(Member(name[0], name[1], access))

    @staticmethod
    def declarators(decl):
        """The declaration split at its top-level commas."""
        parts, current, depth, angle = [], [], 0, 0
        for tok in decl:
            t = tok[0]
            if t in "([{":
                depth += 1
            elif t in ")]}":
                depth -= 1
            elif t == "<" and depth == 0 and current and re.match(r"\w", current[-1][0]):
                angle += 1
            elif t == ">" and depth == 0 and angle:
                angle -= 1
            if t == "," and depth == 0 and angle == 0:
                parts.append(current)
                current = []
                continue
            current.append(tok)
        parts.append(current)
        return parts

    @staticmethod
    def declarator_name(segment):
        """(name, line) a declarator declares: a pointer declarator's name in
        parentheses, else the last identifier before its initialiser, array
        bounds or bit-field width."""
        words = [t for t, _ in segment]
        for k, t in enumerate(words):
            j = _pointer_declarator(words, k)
            if j is not None:
                return segment[j] if j < len(words) and _IDENT.match(words[j]) else None
        name = None
        angle = 0
        for k, (t, line) in enumerate(segment):
            if t in ("=", "{}", "[", ":") and angle == 0:
                break
            if t == "<":
                angle += 1
            elif t == ">" and angle:
                angle -= 1
            elif angle == 0 and re.match(r"[A-Za-z_]\w*$", t) and t not in _SPECIFIERS:
                name = (t, line)
        return name


def classes(text):
    """Every class, struct and union the text declares, with its data members."""
    s = _Scanner(text)
    s.body(0, None, "public")
    return s.classes


def public_fields(text):
    """[(ClassInfo, Member)] of the public non-static data members of the
    classes that are no value records."""
    return [(c, m) for c in classes(text) if not c.is_value_record()
            for m in c.data if m.access == "public"]


def headers(top, folders):
    for folder in folders:
        for root, dirs, files in os.walk(os.path.join(top, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(".h"):
                    full = os.path.join(root, name)
                    yield os.path.relpath(full, top).replace(os.sep, "/"), full


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--top", default=os.path.dirname(os.path.dirname(here)))
    ap.add_argument("folders", nargs="*")
    args = ap.parse_args(argv)
    folders = args.folders or sorted(
        "src/" + d for d in os.listdir(os.path.join(args.top, "src"))
        if d != "platform" and os.path.isdir(os.path.join(args.top, "src", d)))
    count = 0
    for path, full in headers(args.top, folders):
        with open(full, encoding="utf-8", errors="replace") as f:
            for cls, member in public_fields(f.read()):
                print(f"{path}:{member.line}: {cls.key} {cls.qualified}: {member.name}")
                count += 1
    print(f"{count} public data fields of classes in {', '.join(folders)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
