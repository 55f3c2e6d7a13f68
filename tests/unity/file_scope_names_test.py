#!/usr/bin/env python3
"""The cases of file_scope_names.py: pairs of small files of one target, the
names that clash between them (none for the pairs that must pass), and the
scanner run as the test `unity_names` runs it."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import file_scope_names  # noqa: E402

# (case, first file, second file, the names reported, in the report's order)
CASES = [
    ("anonymous namespace",
     "namespace { int helper(int x) { return x; } }",
     "namespace {\nint helper(int x) { return x + 1; }\n}", ["helper"]),
    ("static function and variable",
     "static void tick() {}\nstatic int counter = 0;",
     "static void tick(int) {}\nstatic const char* counter;", ["counter", "tick"]),
    ("namespace-scope constexpr and const",
     "namespace ge { constexpr int kSize = 4; const float kScale = 1; }",
     "namespace ge { constexpr int kSize = 4; }\nnamespace ge { const double kScale(2.0); }",
     ["ge::kScale", "ge::kSize"]),
    ("struct, enum and class",
     "struct Step { int x; };\nenum Mode { kOn };\nclass Probe final : public Base<int> {};",
     "namespace { struct Step { float y; }; enum class Mode { kOff }; class Probe; class Probe {}; }",
     ["Mode", "Probe", "Step"]),
    ("unscoped enumerators",
     "namespace ge { enum { kRed, kGreen = 2 }; }",
     "namespace ge { namespace { constexpr int kGreen = 1; } }", ["ge::kGreen"]),
    ("inside ge's anonymous namespace",
     "namespace ge {\nnamespace {\nALCdevice* device(void* h) { return (ALCdevice*)h; }\n}\n}",
     "namespace ge {\nnamespace {\n// device(x) in a comment\nALCdevice* device(void* h);\n}\n}",
     ["ge::device"]),
    ("nested named namespaces, one C++17 line",
     "namespace ge::device { namespace { const int kRate = 1; } }",
     "namespace ge { namespace device { static int kRate = 2; } }", ["ge::device::kRate"]),
    ("aliases of different things",
     "namespace ge { using Clock = std::chrono::steady_clock; typedef int Id; }",
     "namespace ge { using Clock = std::chrono::system_clock; typedef long Id; }", ["ge::Clock", "ge::Id"]),
    ("a template, a pointer to a function, an object made with arguments",
     "template <typename T, int N = (3 > 2)>\nstatic T clampTo(T v) { return v; }\n"
     "static void (*handler)(int) = nullptr;\nconst Colour kInk(0, 0, 0);",
     "namespace { template <class T> struct clampTo {}; int handler; }\nconst Colour kInk{1};",
     ["clampTo", "handler", "kInk"]),
    ("a linkage block, template arguments",
     "extern \"C\" { static void callback(); }\nstatic std::function<void(int)> onTick;",
     "static void callback() {}\nnamespace { std::map<int, std::function<void()>> onTick; }",
     ["callback", "onTick"]),
    ("a name after a constructor's member initialisers",
     "Foo::Foo(int a) : _a(a), _b{a}, _c(Bar<int>{}) { use(a); }\nstatic int after = 1;",
     "Foo::Foo() = default;\nstatic int after;", ["after"]),
    ("a name that hides another file's in the namespace that uses it",
     "namespace { const int kRate = 1; }\nnamespace ge { int rate() { return kRate; } }",
     "namespace ge { namespace { const int kRate = 2; } }", ["ge::kRate"]),
    # Pairs that pass.
    ("qualified definitions and members", 
     "namespace ge { int Foo::count = 0; void Foo::run() {}\nFoo::Foo() : _a(1), _b{2} { int x; }\n"
     "const int Foo::kLimit = 3;\nstruct Foo::Impl { int y; }; }",
     "namespace ge { int Bar::count = 0; void Bar::run() {}\nBar::Bar() : _a{1} {}\nconst int Bar::kLimit = 4;\n"
     "struct Bar::Impl {}; template <> struct hash<Id> {}; }", []),
    ("the same name in different named namespaces",
     "namespace ge::audio { namespace { int helper() { return 1; } } }\nnamespace ge { struct Rate {}; }",
     "namespace ge::video { static int helper() { return 2; } }\nnamespace game { struct Rate {}; }", []),
    ("test and benchmark macros, and a name after each",
     "namespace {\nTEST(Suite, Case) { static int calls = 0; }\nint afterTest;\nBENCHMARK(BM_Run)->Arg(1);\n"
     "GE_REGISTER(x)\nint afterMacro;\n}",
     "namespace {\nTEST(Suite, Other) { static int calls = 1; }\nint afterTest;\nBENCHMARK(BM_Run);\n"
     "GE_REGISTER(y);\nint afterMacro;\n}", ["afterMacro", "afterTest"]),
    ("names inside function bodies and classes",
     "void run() { static int n = 0; struct Local {}; }\nclass A { static const int kN = 1; struct In {}; "
     "void f() {} };\nauto lambda = [] { constexpr int kIn = 1; };",
     "int walk() { const int n = 1; struct Local {}; return n; }\nstruct B { static const int kN = 2; "
     "struct In {}; };\nextern const int kExported;", []),
    ("strings, comments, raw strings, digit separators and the preprocessor hold no names",
     "const char* kGreeting = \"hi \\\"; static int hidden = 1;\";\n/* static int gone; */\n"
     "#define GE_MADE \\\n  static int made = 0;\nauto raw = R\"x(say \"hi; static int r = 1;)x\";\n"
     "char quote = '\\'';\nint big = 1'000; static int after = 0x1'0;",
     "static int hidden, gone;\nnamespace { int made; }\nint r;\nstatic int after;", ["after"]),
    ("the same alias of the same thing, and operators",
     "namespace ge { using Clock = std::chrono::steady_clock; namespace fs = std::filesystem; }\n"
     "namespace { bool operator==(const A&, const A&) { return true; } }",
     "namespace ge { using Clock = std::chrono::steady_clock; namespace fs = std::filesystem; }\n"
     "namespace { bool operator==(const B&, const B&) { return false; } }", []),
    ("a file's name used outside the namespace that another file's hides",
     "namespace { const int kRate = 1; }\nint rate() { return kRate; }\nnamespace ge { int other(); }",
     "namespace ge { namespace { const int kRate = 2; } }", []),
]


def run_case(folder, first, second):
    paths = []
    for index, text in enumerate((first, second)):
        path = os.path.join(folder, "file%d.cpp" % index)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text + "\n")
        paths.append(path)
    return file_scope_names.clashes([("target", p) for p in paths]), paths


def named(line):
    return line.split("`")[1]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for case, first, second, expected in CASES:
            report, paths = run_case(folder, first, second)
            found = [named(line) for line in report]
            wrong = found != expected
            unplaced = [line for line in report if not all(os.path.basename(p) + ":" in line for p in paths)]
            if wrong or unplaced:
                failures += 1
                print("FAILED %s: expected %s, found %s" % (case, expected, found))
                for line in report:
                    print("  " + line)
        # As CTest runs it: a list of "<target>\t<file>", a line per clash and
        # status 1; status 0 without one.
        scanner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "file_scope_names.py")
        for case, first, second, expected in (CASES[0], CASES[-1]):
            _, paths = run_case(folder, first, second)
            listing = os.path.join(folder, "sources.txt")
            with open(listing, "w", encoding="utf-8") as f:
                f.write("".join("target\t%s\n" % p for p in paths + [os.path.join(folder, "header.h")]))
            run = subprocess.run([sys.executable, scanner, listing], capture_output=True, text=True)
            if run.returncode != (1 if expected else 0) or (expected and "`helper`" not in run.stdout):
                failures += 1
                print("FAILED the scanner's run on %s: status %d\n%s%s" % (case, run.returncode, run.stdout,
                                                                          run.stderr))
    print("%d of %d cases failed" % (failures, len(CASES) + 2))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
