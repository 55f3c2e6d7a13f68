#!/usr/bin/env python3
"""Finds names that two source files of one batch-compiled target both define
at file scope.

The test build compiles libraries, test programs and the benchmarks in
batches of files (CMake's unity build, GE_UNITY_BATCH_SIZE files to a
batch): one translation unit per batch. A name that two files of one target
define at namespace scope, with internal linkage or as a type, then meets
itself as soon as the two files land in one batch, which a new file
anywhere in the target can cause: a redefinition, or, for overloads that
fit the same call, a silent call of the other file's helper.

Counted, keyed by the named namespaces around them (`ge::device`; an
anonymous namespace adds nothing to the key):
  - every name declared in an anonymous namespace, at any depth;
  - `static` and `inline` functions, and variables (a namespace-scope
    const or constexpr one has internal linkage);
  - classes, structs, unions and enums (and an unscoped enum's enumerators)
    defined in the file, type aliases and namespace aliases (an alias that
    names the same thing in both files, as the language allows, is no clash).
A name counted in different namespaces clashes too where one file uses its
own inside a namespace nested in the one that holds it and the other file
defines the name in that nested namespace: coming first in a batch, the
other file's name hides it there.
Not counted: macro invocations (TEST(...), BENCHMARK(...): any ALL_CAPS
name called at file scope), qualified definitions (`Foo::bar`,
`ns::Type::member`), template specializations, operators, and anything in a
function's or a class's body.

Reads comments, string and character literals and preprocessor lines as
nothing: both branches of an #if count.

Usage: file_scope_names.py SOURCE_LIST
SOURCE_LIST has lines "<target>\\t<absolute path of a source file>". Prints
every clash (the target, the name, each file and line) and exits with 1 when
there is one.
"""
import collections
import re
import sys

KEYWORDS = set("""
alignas alignof and asm auto bool break case catch char char16_t char32_t char8_t class
const constexpr const_cast continue decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not nullptr operator or private protected public register reinterpret_cast return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
final override _Bool _Static_assert
""".split())
# Followed by a parenthesised argument inside a declaration's type.
TYPE_CALLS = {"decltype", "alignas", "alignof", "sizeof", "__attribute__", "__declspec", "typeof",
              "__typeof__", "_Alignas", "noexcept"}
CLASS_KEYS = {"class", "struct", "union", "enum"}
SPECIFIERS = {"static", "inline", "constexpr", "const", "extern", "thread_local", "typedef",
              "volatile", "mutable", "register", "friend", "virtual", "explicit"}
MACRO_NAME = re.compile(r"^[A-Z][A-Z0-9_]*$")
STRING_PREFIXES = {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"}
PUNCTUATORS = ["...", "::", "->", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=",
               "*=", "/=", "%=", "&=", "|=", "^=", "##"]

Token = collections.namedtuple("Token", "kind text line")  # kind: id num str punct


def tokens_of(text):
    """The file's tokens without comments and preprocessor lines; literals as
    one token each."""
    out = []
    i, n, line = 0, len(text), 1
    line_start = True  # only whitespace since the last newline

    def skip_to(end, at):
        nonlocal line
        j = text.find(end, at)
        j = n if j < 0 else j + len(end)
        line += text.count("\n", at, j)
        return j

    def skip_quoted(quote, at):  # at: just after the opening quote
        nonlocal line
        while at < n and text[at] != quote:
            if text[at] == "\\":
                at += 1
            elif text[at] == "\n":
                break  # unterminated: stop at the line's end
            at += 1
        return at + 1

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            line_start = True
            i += 1
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "#" and line_start:  # a preprocessor line, with its continuations
            while i < n and text[i] != "\n":
                if text.startswith("/*", i):
                    i = skip_to("*/", i + 2)
                elif text.startswith("//", i):
                    while i < n and text[i] != "\n":
                        i += 1
                elif text[i] == "\\" and text.startswith("\n", i + 1):
                    line += 1
                    i += 2
                else:
                    i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            i = skip_to("*/", i + 2)
            continue
        if c.isalpha() or c == "_":
            j = i
            while j < n and (text[j].isalnum() or text[j] == "_"):
                j += 1
            word = text[i:j]
            if word in STRING_PREFIXES and j < n and text[j] in "\"'":
                if word.endswith("R") and text[j] == '"':  # raw string: R"delim( ... )delim"
                    open_paren = text.find("(", j)
                    delimiter = text[j + 1:open_paren]
                    start_line = line
                    i = skip_to(")" + delimiter + '"', open_paren + 1)
                    out.append(Token("str", '""', start_line))
                else:
                    out.append(Token("str", '""', line))
                    i = skip_quoted(text[j], j + 1)
                continue
            out.append(Token("id", word, line))
            i = j
            continue
        if c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            j = i + 1
            while j < n and (text[j].isalnum() or text[j] in "_.'" or
                             (text[j] in "+-" and text[j - 1] in "eEpP")):
                j += 1
            out.append(Token("num", text[i:j], line))
            i = j
            continue
        if c in "\"'":
            out.append(Token("str", '""', line))
            i = skip_quoted(c, i + 1)
            continue
        for p in PUNCTUATORS:
            if text.startswith(p, i):
                out.append(Token("punct", p, line))
                i += len(p)
                break
        else:
            out.append(Token("punct", c, line))
            i += 1
    return out


Name = collections.namedtuple("Name", "scope name kind line target")


class FileScope:
    """Walks a file's namespace scopes and collects the names that count."""

    def __init__(self, tokens):
        self.t = tokens
        self.names = []
        self.ranges = []  # (first token, end, key) of each named namespace's block

    def text(self, i):
        return self.t[i].text if i < len(self.t) else ""

    def kind(self, i):
        return self.t[i].kind if i < len(self.t) else ""

    def closing(self, i):
        """The index after the bracket group that opens at i ((, [, { or <)."""
        if self.text(i) == "<":
            return self.closing_angle(i)
        depth = 0
        while i < len(self.t):
            s = self.text(i)
            if s in ("(", "[", "{"):
                depth += 1
            elif s in (")", "]", "}"):
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
        return i

    def closing_angle(self, i):
        """The index after template arguments or parameters opening at i."""
        depth = 0
        while i < len(self.t):
            s = self.text(i)
            if s in ("(", "[", "{"):
                i = self.closing(i)
                continue
            if s == "<":
                depth += 1
            elif s == ">":
                depth -= 1
                if depth == 0:
                    return i + 1
            elif s in (";", "}"):
                return i
            i += 1
        return i

    def add(self, scope, name, kind, line, target=None):
        if name and name not in KEYWORDS:
            self.names.append(Name("::".join(scope), name, kind, line, target))

    def walk(self):
        self.block(0, [], False)
        return self.names

    def references(self):
        """{name: keys of the namespaces where the file uses it unqualified}."""
        key_of = [""] * len(self.t)
        for start, end, key in sorted(self.ranges, key=lambda r: r[0] - r[1]):  # outer first
            key_of[start:end] = [key] * (end - start)
        used = collections.defaultdict(set)
        for k, tok in enumerate(self.t):
            if tok.kind == "id" and key_of[k] and (k == 0 or self.t[k - 1].text not in ("::", ".", "->")):
                used[tok.text].add(key_of[k])
        return used

    def block(self, i, scope, anonymous):
        """Declarations from i to the closing brace of this namespace; the
        index after it."""
        while i < len(self.t):
            s = self.text(i)
            if s == "}":
                return i + 1
            if s == ";":
                i += 1
                continue
            if s == "inline" and self.text(i + 1) == "namespace":
                i += 1
                s = "namespace"
            if s == "namespace":
                i = self.namespace(i + 1, scope, anonymous)
                continue
            if s == "extern" and self.kind(i + 1) == "str":
                if self.text(i + 2) == "{":  # a linkage block: its names are the namespace's
                    i = self.block(i + 3, scope, anonymous)
                    continue
                i += 2
                continue
            i = self.declaration(i, scope, anonymous)
        return i

    def namespace(self, i, scope, anonymous):
        while self.text(i) == "[" and self.text(i + 1) == "[":
            i = self.closing(i)
        if self.text(i) == "{":
            return self.block(i + 1, scope, True)
        names = []
        while self.kind(i) == "id":
            names.append(self.text(i))
            if self.text(i + 1) != "::":
                i += 1
                break
            i += 2
            if self.text(i) == "inline":
                i += 1
        if self.text(i) == "=":  # namespace alias
            end = self.statement_end(i)
            target = "".join(self.text(k) for k in range(i + 1, end))
            self.add(scope, names[0] if names else "", "namespace alias", self.t[i].line, target)
            return self.past_statement(end)
        if self.text(i) == "{":
            end = self.block(i + 1, scope + names, anonymous)
            self.ranges.append((i + 1, end, "::".join(scope + names)))
            return end
        return self.past_statement(i)

    def past_statement(self, i):
        """The index after the statement at i: after its `;`, or at the brace
        that closes the namespace around a statement without one."""
        end = self.statement_end(i)
        return end + 1 if self.text(end) == ";" else end

    def statement_end(self, i):
        """The index of the `;` that ends the statement at i (brackets skipped)."""
        while i < len(self.t) and self.text(i) not in (";", "}"):
            if self.text(i) in ("(", "[", "{"):
                i = self.closing(i)
            else:
                i += 1
        return i

    def declaration(self, i, scope, anonymous):
        """One declaration at namespace scope starting at i; the index after it."""
        start_line = self.t[i].line
        first = self.text(i)
        # A macro called at file scope: its arguments, then a `;`, a body
        # (TEST), a chain of calls (BENCHMARK(...)->Arg(1);) or nothing.
        if self.t[i].kind == "id" and MACRO_NAME.match(first) and self.text(i + 1) == "(":
            i = self.closing(i + 1)
            if self.text(i) == "{":
                return self.closing(i)
            if self.text(i) in ("->", "."):
                return self.past_statement(i)
            return i + 1 if self.text(i) == ";" else i
        if first in ("static_assert", "_Static_assert", "asm", "__asm__"):
            return self.past_statement(i)
        if first == "template" and self.text(i + 1) != "<":  # an explicit instantiation
            return self.past_statement(i)
        if first == "extern" and self.text(i + 1) == "template":
            return self.past_statement(i)
        while self.text(i) == "template" and self.text(i + 1) == "<":
            i = self.closing_angle(i + 1)
        if self.text(i) == "using":
            return self.using(i, scope)
        specifiers = set()
        while True:
            s = self.text(i)
            if s in SPECIFIERS:
                specifiers.add(s)
                i += 1
            elif s == "[" and self.text(i + 1) == "[":
                i = self.closing(i)
            elif s in ("alignas", "__attribute__") and self.text(i + 1) == "(":
                i = self.closing(i + 1)
            else:
                break
        if self.text(i) in CLASS_KEYS:
            end = self.class_definition(i, scope, specifiers)
            if end is not None:
                return end
        return self.plain_declaration(i, scope, anonymous, specifiers, start_line)

    def using(self, i, scope):
        end = self.statement_end(i)
        if self.kind(i + 1) == "id" and self.text(i + 1) != "namespace":
            j = i + 2
            while self.text(j) == "[" and self.text(j + 1) == "[":
                j = self.closing(j)
            if self.text(j) == "=":
                target = " ".join(self.text(k) for k in range(j + 1, end))
                self.add(scope, self.text(i + 1), "type alias", self.t[i].line, target)
        return self.past_statement(end)

    def class_definition(self, i, scope, specifiers):
        """A class, struct, union or enum defined here: its name, an unscoped
        enum's enumerators, declarators after the body. None when i starts
        no definition (an elaborated type in a declaration)."""
        key = self.text(i)
        line = self.t[i].line
        i += 1
        scoped = False
        if key == "enum" and self.text(i) in ("class", "struct"):
            scoped = True
            i += 1
        while True:
            if self.text(i) == "[" and self.text(i + 1) == "[":
                i = self.closing(i)
            elif self.text(i) in ("alignas", "__attribute__", "__declspec") and self.text(i + 1) == "(":
                i = self.closing(i + 1)
            else:
                break
        name, qualified, specialised = "", False, False
        if i < len(self.t) and self.t[i].kind == "id" and self.text(i) != "final":
            name = self.text(i)
            i += 1
            while self.text(i) == "::":
                qualified = True
                name = self.text(i + 1)
                i += 2
            if self.text(i) == "<":
                specialised = True
                i = self.closing_angle(i)
        elif self.text(i) == "::":
            return None
        if self.text(i) == "final":
            i += 1
        if self.text(i) == ":" or (self.text(i) == "{"):
            while self.text(i) != "{" and i < len(self.t) and self.text(i) != ";":
                i = self.closing(i) if self.text(i) in ("(", "[", "<") else i + 1
        if self.text(i) == ";" and not specifiers:
            return i + 1  # a declaration (struct Foo;), or enum Foo : int;
        if self.text(i) != "{":
            return None
        body_end = self.closing(i)
        if name and not qualified and not specialised:
            self.add(scope, name, key if not scoped else "enum", line)
        if key == "enum" and not scoped:
            for enumerator, at in self.enumerators(i + 1, body_end - 1):
                self.add(scope, enumerator, "enumerator", at)
        # Declarators after the body: struct {...} x; typedef struct {...} Name;
        end = self.statement_end(body_end)
        kind = "type alias" if "typedef" in specifiers else "variable"
        k = body_end
        while k < end:
            tok = self.t[k]
            if tok.text in ("(", "[", "{"):
                k = self.closing(k)
                continue
            if tok.text == "=":
                k = self.skip_to_comma(k, end)
                continue
            if tok.kind == "id" and tok.text not in KEYWORDS:
                self.add(scope, tok.text, kind, tok.line, key + " " + name if name else None)
            k += 1
        return self.past_statement(end)

    def skip_to_comma(self, i, end):
        while i < end and self.text(i) != ",":
            i = self.closing(i) if self.text(i) in ("(", "[", "{") else i + 1
        return i

    def enumerators(self, i, end):
        expect = True
        while i < end:
            tok = self.t[i]
            if tok.text in ("(", "[", "{"):
                i = self.closing(i)
                continue
            if tok.text == ",":
                expect = True
            elif expect and tok.kind == "id":
                yield tok.text, tok.line
                expect = False
            i += 1

    def plain_declaration(self, i, scope, anonymous, specifiers, start_line):
        """A function or variable declaration; the index after it (after a
        function's body, or after its `;`)."""
        name, name_line = "", start_line
        qualified = operator = specialised = False
        j = i
        # The head: specifiers, the type and the first declarator's name, up
        # to what follows the name.
        while j < len(self.t):
            tok = self.t[j]
            s = tok.text
            if s == "[" and self.text(j + 1) == "[":
                j = self.closing(j)
                continue
            if s == "(" and name in TYPE_CALLS:
                j = self.closing(j)
                name = ""
                continue
            if s in ("(", "=", "{", ";", ",", ":", "[", "}"):
                break
            if s == "operator":
                operator = True
                j += 2 if self.text(j + 1) == "(" else 1  # operator()
                while j < len(self.t) and self.text(j) not in ("(", ";"):
                    j += 1
                continue
            if s == "<" and j > i and self.kind(j - 1) == "id":
                j = self.closing_angle(j)
                specialised = True
                continue
            if s in SPECIFIERS:
                specifiers.add(s)
            elif tok.kind == "id":
                qualified = j > i and self.text(j - 1) == "::"
                name, name_line, specialised = s, tok.line, False
            j += 1
        stop = self.text(j)
        kind = "variable"
        if stop == "(" and self.text(j + 1) in ("*", "&", "^"):
            # (*name)(...) or (&name)[...]: a pointer or a reference.
            inner_end = self.closing(j)
            for k in range(inner_end - 2, j, -1):
                if self.kind(k) == "id":
                    name, name_line, qualified, specialised = self.text(k), self.t[k].line, False, False
                    break
        elif stop == "(":
            kind = "function"
        macro = stop == "(" and bool(MACRO_NAME.match(name))
        # The rest: to the `;`, or through a function's body.
        equals = stop == "="
        parameters = initialisers = False
        literal_arguments = False
        k = j
        end = len(self.t)
        while k < len(self.t):
            s = self.text(k)
            if s == ";":
                end = k + 1
                break
            if s == "}":  # the namespace ends: a declaration without its `;`
                end = k
                break
            if s == "=":
                equals = True
            elif s in ("(", "["):
                after = self.closing(k)
                if s == "(" and not parameters:
                    parameters = True
                    literal_arguments = any(self.kind(x) in ("num", "str") for x in range(k + 1, after - 1))
                k = after
                continue
            elif s == ":" and parameters and not equals:
                initialisers = True  # a constructor's member initialisers follow
            elif s == "{":
                after = self.closing(k)
                before = self.t[k - 1]
                member = initialisers and (before.kind == "id" or before.text == ">")
                if kind == "function" and not equals and not member:
                    end = after  # the function's body ends it
                    kind = "function body"
                    break
                k = after
                continue
            k += 1
        if kind == "function" and literal_arguments:
            kind = "variable"  # Type name(1, "x"); an object made with arguments
        elif kind == "function body":
            kind = "function"
        if macro or operator or qualified or not name or (specialised and kind == "function"):
            return end
        if "typedef" in specifiers:
            target = " ".join(self.text(x) for x in range(i, end - 1))
            self.add(scope, name, "type alias", name_line, target)
        elif kind == "function":
            if anonymous or specifiers & {"static", "inline", "constexpr"}:
                self.add(scope, name, kind, name_line)
        elif "extern" not in specifiers or equals:
            self.add(scope, name, kind, name_line)
            for extra in self.more_declarators(j, end):
                self.add(scope, extra.text, kind, extra.line)
        return end

    def more_declarators(self, j, end):
        """Names of the declarators after the first one, up to end."""
        k = j
        depth_names = []
        while k < end:
            s = self.text(k)
            if s in ("(", "[", "{"):
                k = self.closing(k)
                continue
            if s == ",":
                last = None
                k += 1
                while k < end and self.text(k) not in ("=", ",", ";", "[", "{", "("):
                    if self.t[k].kind == "id":
                        last = self.t[k]
                    k += 1
                if last is not None:
                    depth_names.append(last)
                continue
            k += 1
        return depth_names


def names_of(path):
    """The names that count in the file, and where it uses names (references())."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    scope = FileScope(tokens_of(text))
    found = {}
    for name in scope.walk():
        found.setdefault((name.scope, name.name), name)  # both branches of an #if: once
    return list(found.values()), scope.references()


def inside(inner, outer):
    """Whether namespace key `inner` lies strictly inside `outer`."""
    return inner != outer and (outer == "" or inner.startswith(outer + "::"))


def qualified(scope, name):
    return scope + "::" + name if scope else name


def clashes(sources):
    """sources: (target, path) pairs. The clashes as lines of text."""
    by_target = collections.defaultdict(list)
    for target, path in sources:
        if path not in by_target[target]:
            by_target[target].append(path)
    cache = {}
    report = []
    for target in sorted(by_target):
        seen = collections.defaultdict(list)  # (scope, name) -> [(path, Name)]
        for path in by_target[target]:
            if path not in cache:
                cache[path] = names_of(path)
            for name in cache[path][0]:
                seen[(name.scope, name.name)].append((path, name))
        for (scope, name), places in sorted(seen.items()):
            if len(places) < 2:
                continue
            targets = {n.target for _, n in places}
            if all(n.kind in ("type alias", "namespace alias") for _, n in places) and len(targets) == 1:
                continue  # the same alias of the same thing: allowed twice
            where = ", ".join("%s:%d (%s)" % (path, n.line, n.kind) for path, n in places)
            report.append("%s: `%s` is defined at file scope in more than one file: %s"
                          % (target, qualified(scope, name), where))
        # A file's name used inside a namespace nested in its own is hidden
        # there by another file's name of that inner namespace.
        by_name = collections.defaultdict(list)
        for (scope, name), places in seen.items():
            by_name[name].extend(places)
        for name, places in sorted(by_name.items()):
            for path, outer in places:
                for used_in in sorted(cache[path][1].get(name, ())):
                    for other_path, inner in places:
                        if (other_path != path and inside(inner.scope, outer.scope) and
                                (inner.scope == used_in or inside(used_in, inner.scope))):
                            report.append(
                                "%s: `%s` (%s:%d) hides `%s` (%s:%d) where that file uses it, in namespace %s"
                                % (target, qualified(inner.scope, name), other_path, inner.line,
                                   qualified(outer.scope, name), path, outer.line, used_in))
    return report


def read_list(path):
    sources = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            target, source = line.split("\t", 1)
            if source.endswith((".cpp", ".cc", ".cxx", ".c")):
                sources.append((target, source))
    return sources


def main(argv):
    if len(argv) != 2:
        print("usage: file_scope_names.py SOURCE_LIST", file=sys.stderr)
        return 2
    sources = read_list(argv[1])
    try:
        report = clashes(sources)
    except OSError as error:  # a generated source not made yet
        print("cannot read %s: %s (build the tree first)" % (error.filename, error.strerror))
        return 2
    for line in report:
        print(line)
    targets = len({t for t, _ in sources})
    if report:
        print("%d name(s) defined at file scope in two files of one target: give each a name of its own, or "
              "one definition in a header both include" % len(report))
        return 1
    print("no file-scope name is defined twice in any of %d batch-compiled targets (%d files)"
          % (targets, len(sources)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
