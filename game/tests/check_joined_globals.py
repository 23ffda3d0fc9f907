#!/usr/bin/env python3
"""Lists the program-wide variables (g-prefixed, declared extern in a header)
that one side of the program reads and nothing sets, or that are set and
read by nothing; the tests do not count. A variable whose declaration says
"Deliberately fixed" or "Deliberately unread" (on the line of its extern
declaration or in the comment just above it; the words may end one line and
begin the next) is left out. Exits 1 when any is found.

A write is an assignment, an increment, a call of one of its members, a use
through its address or an index, or its passing to a function (which may take
it by reference); a read is any other mention.
"""
import os
import re
import sys

LIBRARIES = ["game", "LarkAppFramework", "OakLib", "PhysLib", "ParticleLib", "NetLib", "AudioLib"]
MARKER = re.compile(r"deliberately\s+(fixed|unread)", re.IGNORECASE)
SKIPPED_TYPES = re.compile(r"\b(const|constexpr|mutex|recursive_mutex|condition_variable|once_flag)\b")
EXTERN = re.compile(r"^\s*extern\s+(?!\"C\")([^;()]*?)\b(g[A-Z]\w*)\s*(\[[^\]]*\])?\s*;")


def sources(root):
    for library in LIBRARIES:
        for folder, dirs, files in os.walk(os.path.join(root, library)):
            dirs[:] = [d for d in dirs if d != "tests"]
            for name in files:
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(folder, name)


def strip_comment(line):
    return line.split("//", 1)[0]


def declarations(texts):
    found = {}
    for path, lines in texts.items():
        if not path.endswith(".h"):
            continue
        for i, line in enumerate(lines):
            m = EXTERN.match(strip_comment(line))
            if not m or SKIPPED_TYPES.search(m.group(1)):
                continue
            above = []
            j = i - 1
            # The comment above a group of declarations covers the group.
            while j >= 0 and (lines[j].strip().startswith(("//", "extern ", "using "))):
                if lines[j].strip().startswith("//"):
                    above.append(lines[j])
                j -= 1
            comment = " ".join(c.strip().lstrip("/") for c in reversed(above)) + " " + line
            fixed = MARKER.search(comment) is not None
            found[m.group(2)] = (path, i + 1, fixed)
    return found


def classify(name, mentions):
    word = re.compile(r"\b%s\b" % name)
    # Only a store: an assignment or an increment.
    store = re.compile(
        r"\b%(n)s\s*(\[[^\]]*\]\s*)?(=(?!=)|\+=|-=|\*=|/=|\|=|&=|\^=|<<=|>>=|\+\+|--)"
        r"|(\+\+|--)\s*%(n)s\b" % {"n": name})
    # Both a read and a possible write: a member call, the address, an
    # argument of a call (which may take it by reference).
    both = re.compile(
        r"\b%(n)s\s*(\.|->)\s*\w+\s*\("
        r"|(?<![&\w)\]])&\s*%(n)s\b"
        r"|\b(?!(?:if|while|switch|return|sizeof|for)\b)\w+\s*\(\s*([^()]*,\s*)?%(n)s\s*[,)]"
        % {"n": name})
    definition = re.compile(r"^[\w:<>,\s\*&]*\b%s\s*(\[[^\]]*\])?\s*(=|;|\{)" % name)
    reads = writes = 0
    for line in mentions.get(name, ()):
        code = strip_comment(line)
        if not word.search(code) or code.lstrip().startswith("extern"):
            continue
        if definition.match(code) and not code.startswith((" ", "\t")):
            continue
        if both.search(code):
            reads += 1
            writes += 1
        elif store.search(code):
            writes += 1
            # "a = gX" or a test on the same line also reads it.
            if word.search(store.sub("", code)):
                reads += 1
        else:
            reads += 1
    return reads, writes


def faults_in(root):
    texts = {}
    for path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            texts[os.path.relpath(path, root)] = f.read().split("\n")
    # The lines that mention each g-name, found in one pass.
    mentions = {}
    name = re.compile(r"\bg[A-Z]\w*")
    for lines in texts.values():
        for line in lines:
            for found in set(name.findall(strip_comment(line))):
                mentions.setdefault(found, []).append(line)
    faults = []
    for name, (path, line, fixed) in sorted(declarations(texts).items()):
        if fixed:
            continue
        reads, writes = classify(name, mentions)
        if writes == 0:
            faults.append("%s:%d: %s is read and nothing sets it" % (path, line, name))
        elif reads == 0:
            faults.append("%s:%d: %s is set and nothing reads it" % (path, line, name))
    return faults


def self_test():
    """The check on a small tree of its own: each case is a header, a source
    and whether the check names the variable."""
    import tempfile
    cases = [
        ("extern bool gA;", "bool gA = false;\nvoid F() { if (gA) return; }", True),
        ("extern int gA;", "int gA = 0;\nvoid F() { gA = 2; }", True),
        ("extern int gA;", "int gA = 0;\nvoid F() { gA = 2; }\nint G() { return gA; }", False),
        ("extern bool gA;", "bool gA;\nvoid F(bool& b);\nvoid G() { F(gA); }\nbool H() { return !gA; }", False),
        ("// Deliberately fixed: on.\nextern bool gA;", "bool gA = true;\nbool F() { return gA; }", False),
        ("// The pair, deliberately\n// unread.\nextern int gA;\nextern int gB;",
         "int gA;\nint gB;\nvoid F() { gA = 1; gB = 1; }", False),
        ("extern const int gA;", "const int gA = 1;\nint F() { return gA; }", False),
    ]
    wrong = 0
    for i, (header, source, named) in enumerate(cases):
        with tempfile.TemporaryDirectory(prefix="check_joined_globals_") as root:
            os.makedirs(os.path.join(root, "game", "tests"))
            with open(os.path.join(root, "game", "Value.h"), "w") as f:
                f.write(header + "\n")
            with open(os.path.join(root, "game", "Value.cpp"), "w") as f:
                f.write(source + "\n")
            # A test's use never counts.
            with open(os.path.join(root, "game", "tests", "ValueTest.cpp"), "w") as f:
                f.write("void T() { gA = true; bool b = gA; (void)b; }\n")
            if bool(faults_in(root)) != named:
                print("case %d: expected %s" % (i, "a fault" if named else "none"))
                wrong += 1
    return 1 if wrong else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    faults = faults_in(root)
    for fault in faults:
        print(fault)
    if faults:
        print("Join each where the application sets itself up, remove it, or say "
              "\"Deliberately fixed\" (or \"Deliberately unread\") at its declaration.")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
