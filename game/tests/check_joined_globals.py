#!/usr/bin/env python3
"""Lists the program-wide variables (g-prefixed, declared extern in a header
or a source) that one side of the program reads and nothing sets, or that
are set and read by nothing; the tests do not count. A variable whose
declaration says "Deliberately fixed" or "Deliberately unread" is left out:
on the line of its extern declaration, or in the comment just above it or
above the run of declarations it stands in (the words may end one line and
begin the next). A sentence of that comment that holds the words and names
variables covers only those it names. Exits 1 when any is found.

The variable itself must be changeable: a pointer to const is checked, a
const value or const pointer is not. Comments and string literals are
passed over. A write is an assignment (of it, an element of it however many
indices deep, or a member of it), an increment, a call of one of its members
through '.', a use of its address, or its passing to a function whose
declaration (any of that name in the program) takes that argument by
non-const reference; a read is any other mention: passing it by value,
calling through it ('->', or a function pointer called).
"""
import os
import re
import sys

LIBRARIES = ["game", "LarkAppFramework", "OakLib", "PhysLib", "ParticleLib", "NetLib", "AudioLib"]
MARKER = re.compile(r"deliberately\s+(fixed|unread)", re.IGNORECASE)
SKIPPED_TYPES = re.compile(r"\b(mutex|recursive_mutex|condition_variable|once_flag)\b")
G_NAME = re.compile(r"\bg[A-Z]\w*")
INDICES = r"(?:\s*\[[^\]]*\])*"
EXTERN_VALUE = re.compile(r"^extern\s+(?!\"C\")([^;()]*?)\b(g[A-Z]\w*)" + INDICES + r"\s*;$")
EXTERN_FUNCTION_POINTER = re.compile(
    r"^extern\s+(?!\"C\")[^;()]*\(\s*\*\s*(const\s+)?(g[A-Z]\w*)" + INDICES + r"\s*\)\s*\(.*\)\s*;$")
NOT_CALLS = {"if", "while", "switch", "return", "sizeof", "for", "catch", "decltype", "alignof", "static_cast",
             "reinterpret_cast", "const_cast", "dynamic_cast", "noexcept", "static_assert", "assert"}
# Standard calls that write through a reference argument.
STD_WRITERS = {"swap", "exchange", "getline", "iter_swap"}


def sources(root):
    for library in LIBRARIES:
        for folder, dirs, files in os.walk(os.path.join(root, library)):
            dirs[:] = [d for d in dirs if d != "tests"]
            for name in files:
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(folder, name)


def code_only(text):
    """The text with comments and the insides of string and character
    literals turned into spaces; line breaks stay where they were."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        two = text[i:i + 2]
        if two == "//":
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif two == "/*":
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren] if open_paren >= 0 else ""
            end = text.find(")" + delimiter + '"', open_paren + 1) if open_paren >= 0 else -1
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('R"' + re.sub(r"[^\n]", " ", text[i + 2:end - 1]) + '"')
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            if j < n and text[j] == c:
                out.append(c + " " * (j - i - 1) + c)
                i = j + 1
            else:
                # Unterminated on its line: blanked to the line's end.
                j = min(j, n)
                out.append(c + " " * (j - i - 1))
                i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def comment_text(line):
    """The words of a comment line, without its marks."""
    return re.sub(r"^\s*(//+|/\*+|\*+/?)", "", line).replace("*/", "").strip()


def is_comment_line(line):
    return line.strip().startswith(("//", "/*", "*"))


def covered_by_marker(comment, name, group):
    """Whether a comment covering the group of declarations marks name."""
    joined = " ".join(comment.split())
    for sentence in re.split(r"(?<=[.;!?])\s+", joined):
        if not MARKER.search(sentence):
            continue
        named = set(G_NAME.findall(sentence)) & set(group)
        if not named or name in named:
            return True
    return False


def extern_statements(code_lines):
    """(first line, last line, statement) for every extern statement, joined
    over the lines it spans."""
    i = 0
    while i < len(code_lines):
        line = code_lines[i].strip()
        if line.startswith("extern") and not line.startswith('extern "C"'):
            statement, j = line, i
            while not statement.endswith(";") and j + 1 < len(code_lines) and "{" not in statement:
                j += 1
                statement += " " + code_lines[j].strip()
            yield i, j, statement
            i = j + 1
        else:
            i += 1


def parse_extern(statement):
    """(name, changeable) of a variable's extern statement, or None."""
    m = EXTERN_FUNCTION_POINTER.match(statement)
    if m:
        return m.group(2), m.group(1) is None
    m = EXTERN_VALUE.match(statement)
    if not m:
        return None
    kind, name = m.group(1), m.group(2)
    if "&" in kind or re.search(r"\bconstexpr\b", kind):
        return name, False
    if "*" in kind:
        return name, not re.search(r"\bconst\b", kind[kind.rindex("*"):])
    if SKIPPED_TYPES.search(kind):
        return name, False
    return name, not re.search(r"\bconst\b", kind)


def declarations(files):
    """Every changeable g-variable declared extern: name -> (path, line,
    marked)."""
    found = {}
    for path, (raw_lines, code_lines) in files.items():
        # Runs of declarations on consecutive lines.
        runs = []
        for first, last, statement in extern_statements(code_lines):
            parsed = parse_extern(statement)
            entry = (first, last, parsed[0] if parsed else None, parsed[1] if parsed else False)
            if runs and runs[-1][-1][1] + 1 == first:
                runs[-1].append(entry)
            else:
                runs.append([entry])
        for run in runs:
            # The comment just above the run covers it, over the type names
            # the run's declarations use.
            above = []
            j = run[0][0] - 1
            while j >= 0 and code_lines[j].strip().startswith(("using ", "typedef ")):
                j -= 1
            while j >= 0 and is_comment_line(raw_lines[j]):
                above.append(comment_text(raw_lines[j]))
                j -= 1
            comment = " ".join(reversed(above))
            group = [name for _, _, name, _ in run if name]
            for first, last, name, changeable in run:
                if not name or not changeable:
                    continue
                trailing = " ".join(raw_lines[k][len(code_lines[k].rstrip()):] for k in range(first, last + 1))
                marked = MARKER.search(trailing) is not None or covered_by_marker(comment, name, group)
                found[name] = (path, first + 1, marked)
    return found


PARAMETER_LISTS = re.compile(r"\b(~?[A-Za-z_]\w*)\s*(?:<[^<>;{}()]*>)?\s*\(([^()]*)\)\s*(?:const\b\s*)?"
                             r"(?:noexcept\b\s*)?(?:override\b\s*)?(?:final\b\s*)?(?:=\s*0\s*)?[;{:]")
REFERENCE_PARAMETER = re.compile(r"^(?!\s*const\b)[\w:<>,\s\*]*\w[\w:<>\s\*]*(?<!&)&(?!&)\s*\w*\s*(=.*)?$")


def split_top_level(text, separator=","):
    parts, depth, current = [], 0, []
    for c in text:
        if c in "(<[{":
            depth += 1
        elif c in ")>]}":
            depth -= 1
        if c == separator and depth == 0:
            parts.append("".join(current))
            current = []
        else:
            current.append(c)
    parts.append("".join(current))
    return parts


def reference_parameters(files):
    """Function name -> the argument positions that some declaration of that
    name takes by non-const reference."""
    found = {}
    for raw_lines, code_lines in files.values():
        for m in PARAMETER_LISTS.finditer("\n".join(code_lines)):
            name = m.group(1)
            if name in NOT_CALLS:
                continue
            for index, parameter in enumerate(split_top_level(m.group(2))):
                if REFERENCE_PARAMETER.match(parameter.strip()) and "const&" not in parameter.replace(" ", ""):
                    found.setdefault(name, set()).add(index)
    return found


def skip_indices(code, i):
    """The position after the indices ("[..]", however many) from i."""
    while True:
        j = i
        while j < len(code) and code[j] in " \t\n":
            j += 1
        if j >= len(code) or code[j] != "[":
            return i
        depth = 0
        while j < len(code):
            depth += {"[": 1, "]": -1}.get(code[j], 0)
            j += 1
            if depth == 0:
                break
        i = j


STORE = re.compile(r"\s*(=(?!=)|\+=|-=|\*=|/=|%=|\|=|&=|\^=|<<=|>>=|\+\+|--)")
MEMBER = re.compile(r"\s*\.\s*(\w+)")


def argument_position(code, start, end):
    """(names of the functions that may be called, index) when
    code[start:end] is a whole argument of a call, else None."""
    after = code[end:].lstrip()
    if not after.startswith((",", ")")):
        return None
    depth, commas, i = 0, 0, start - 1
    while i >= 0:
        c = code[i]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                break
            depth -= 1
        elif c == ";" and depth == 0:
            return None
        elif c == "," and depth == 0:
            commas += 1
        i -= 1
    if i < 0 or code[i] != "(":
        return None
    between = code[i + 1:start]
    if split_top_level(between)[-1].strip():
        return None
    before = code[:i].rstrip()
    before = re.sub(r"<[^<>;{}()]*>$", "", before).rstrip()
    m = re.search(r"(?:(\w+)(?:<[^<>;{}()]*>)?\s+)?(\w+)$", before)
    if not m or m.group(2) in NOT_CALLS:
        return None
    # "Type name(...)" constructs a Type: its constructors take the
    # arguments.
    names = {m.group(2)}
    if m.group(1) and m.group(1) not in NOT_CALLS | {"else", "new", "const", "auto", "case", "do"}:
        names.add(m.group(1))
    return names, commas


def classify_use(code, start, end, name, references):
    """(reads, writes) of the mention code[start:end]."""
    end = skip_indices(code, end)
    before = code[:start].rstrip()
    if before.endswith(("++", "--")):
        return 1, 1
    if before.endswith("&") and not before.endswith("&&") and re.search(r"(^|[=(,{;!?:&|+\-*/<>]|return)\s*&$", before):
        return 1, 1
    rest = code[end:]
    store = STORE.match(rest)
    if store:
        operator = store.group(1)
        return (0 if operator == "=" else 1), 1
    if MEMBER.match(rest):
        # Members, however deep: one set, or one called, may change it.
        tail = end
        while True:
            member = MEMBER.match(code[tail:])
            if not member:
                break
            tail = skip_indices(code, tail + member.end())
        if STORE.match(code[tail:]):
            return 0, 1
        if code[tail:].lstrip().startswith("("):
            return 1, 1
        return 1, 0
    call = argument_position(code, start, end)
    if call is not None:
        functions, index = call
        if any(f in STD_WRITERS or index in references.get(f, ()) for f in functions):
            return 1, 1
    return 1, 0


def faults_in(root):
    files = {}
    for path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        files[os.path.relpath(path, root)] = (text.split("\n"), code_only(text).split("\n"))
    declared = declarations(files)
    references = reference_parameters(files)
    counts = {name: [0, 0] for name in declared}
    for raw_lines, code_lines in files.values():
        code = "\n".join(code_lines)
        line_starts = [0]
        for line in code_lines:
            line_starts.append(line_starts[-1] + len(line) + 1)
        for m in G_NAME.finditer(code):
            name = m.group(0)
            if name not in counts:
                continue
            line = code_lines[code.count("\n", 0, m.start())]
            # The declarations and the definition at namespace scope.
            if line.lstrip().startswith("extern"):
                continue
            if not line.startswith((" ", "\t")) and re.match(
                    r"^[\w:<>,\s\*&()]*(\(\s*\*\s*)?\b%s%s\s*\)?\s*(\([^)]*\)\s*)?(=|;|\{)" % (name, INDICES), line):
                continue
            reads, writes = classify_use(code, m.start(), m.end(), name, references)
            counts[name][0] += reads
            counts[name][1] += writes
    faults = []
    for name, (path, line, marked) in sorted(declared.items()):
        if marked:
            continue
        reads, writes = counts[name]
        if writes == 0:
            faults.append("%s:%d: %s is read and nothing sets it" % (path, line, name))
        elif reads == 0:
            faults.append("%s:%d: %s is set and nothing reads it" % (path, line, name))
    return faults


def self_test():
    """The check on small trees of its own: each case is a header, a source
    (and other sources), and the variables the check must name."""
    import tempfile
    cases = [
        ("extern bool gA;", "bool gA = false;\nvoid F() { if (gA) return; }", {"gA"}),
        ("extern int gA;", "int gA = 0;\nvoid F() { gA = 2; }", {"gA"}),
        ("extern int gA;", "int gA = 0;\nvoid F() { gA = 2; }\nint G() { return gA; }", set()),
        ("extern bool gA;", "bool gA;\nvoid F(bool& b);\nvoid G() { F(gA); }\nbool H() { return !gA; }", set()),
        ("// Deliberately fixed: on.\nextern bool gA;", "bool gA = true;\nbool F() { return gA; }", set()),
        ("// The pair, deliberately\n// unread.\nextern int gA;\nextern int gB;",
         "int gA;\nint gB;\nvoid F() { gA = 1; gB = 1; }", set()),
        ("extern const int gA;", "const int gA = 1;\nint F() { return gA; }", set()),
        # Read by value as an argument, even across lines; set through a
        # reference argument of a member function.
        ("extern int gA;\nextern int gB;",
         "int gA = 0;\nint gB = 0;\nvoid Use(int v);\nstruct S { void Sync(int& v); };\n"
         "void F(S& s) { Use(gA); s.Sync(gB); Use(\n    gB); }", {"gA"}),
        # Called through '->': the pointer is only read.
        ("struct T;\nextern T* gA;", "T* gA = nullptr;\nvoid F() { gA->Run(); }", {"gA"}),
        # A pointer to const can be set; a const pointer cannot.
        ("struct T;\nextern const T* gA;\nextern T* const gB;",
         "const T* gA = nullptr;\nT* const gB = nullptr;\nint F() { return gA->Count() + gB->Count(); }", {"gA"}),
        # Function pointers, called and tested.
        ("extern void (*gA)(int);\nextern int (*gB)();",
         "void (*gA)(int) = nullptr;\nint (*gB)() = nullptr;\nvoid F() { if (gA) gA(1); }\n"
         "void G() { gB = nullptr; int x = gB(); (void)x; }", {"gA"}),
        # Arrays of two dimensions, read and set through both indices.
        ("extern int gA[2][3];\nextern int gB[2][3];",
         "int gA[2][3];\nint gB[2][3];\nint F() { return gA[1][2] + gB[0][0]; }\nvoid G() { gB[1][ 2 ] = 4; }",
         {"gA"}),
        # Another declaration's marker in the same run of comments and
        # declarations, or in the same comment about a group.
        ("// Deliberately fixed: on.\nextern bool gB;\n// Counts.\nextern int gA;\n"
         "// gC counts; gD is deliberately fixed.\nextern int gC;\nextern int gD;",
         "bool gB = true;\nint gA = 0;\nint gC = 0;\nint gD = 1;\nint F() { return gA + gB + gC + gD; }",
         {"gA", "gC"}),
        # Writes inside comments and strings are none.
        ("extern int gA;",
         "int gA = 0;\nint F() { return gA; }\n// gA = 3;\n/* gA++;\n   gA = 5; */\n"
         "const char* kText = \"gA = 4\";\nchar kQuote = '\"'; void G() { Use(\"gA = 1\"); }", {"gA"}),
        # An extern declared in a source file.
        ("", "int gA = 0;\nint F() { return gA; }", {"gA"}),
        # A constructor that takes it by reference; a marker above the type
        # the declaration uses.
        ("struct Scope { Scope(bool& flag, bool value); };\nextern bool gA;\n"
         "// Deliberately fixed: none.\nusing Fn = void (*)();\nextern Fn gB;",
         "bool gA = false;\nFn gB = nullptr;\nvoid F() { Scope scope(gA, true); }\nbool G() { return gA && gB; }",
         set()),
        # Members set, and members called through '.'.
        ("struct H { int mX; void Set(); };\nextern H gA;\nextern H gB;",
         "H gA;\nH gB;\nvoid F() { gA.mX = 1; gB.Set(); }\nint G() { return gA.mX + gB.mX; }", set()),
    ]
    wrong = 0
    for i, (header, source, named) in enumerate(cases):
        with tempfile.TemporaryDirectory(prefix="check_joined_globals_") as root:
            os.makedirs(os.path.join(root, "game", "tests"))
            with open(os.path.join(root, "game", "Value.h"), "w") as f:
                f.write(header + "\n")
            with open(os.path.join(root, "game", "Value.cpp"), "w") as f:
                f.write(source + "\n")
            if not header:
                with open(os.path.join(root, "game", "Other.cpp"), "w") as f:
                    f.write("extern int gA;\nint G() { return gA; }\n")
            # A test's use never counts.
            with open(os.path.join(root, "game", "tests", "ValueTest.cpp"), "w") as f:
                f.write("void T() { gA = true; gB = 1; bool b = gA; (void)b; }\n")
            found = {re.search(r": (g\w+) ", fault).group(1) for fault in faults_in(root)}
            if found != named:
                print("case %d: expected %s, found %s" % (i, sorted(named), sorted(found)))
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
