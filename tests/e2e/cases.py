"""The end-to-end table: arguments, environment and files -> output, errors, status."""
from case import ALL_SYSTEMS, POSIX_ONLY, Case
from expected_texts import BUILT_IN, usage_screen

NOT_DOS = ALL_SYSTEMS - {"dos"}
WIN32_ONLY = frozenset({"win32"})
MIB = 1024 * 1024


def built_in(key):
    """The program's own text for a catalog key."""
    return BUILT_IN[key].encode()


def usage(description=None, heading=None, file=None):
    """The banner and usage lines after an error line; the texts given stand
    for a catalog's keys 0.0, 0.1 and 2.0, the built-in ones for the rest."""
    given = {"0.0": description, "0.1": heading, "2.0": file}
    texts = {k: v.decode("utf-8", "surrogateescape") for k, v in given.items() if v is not None}
    return usage_screen(texts).encode("utf-8", "surrogateescape")


NOT_ENOUGH = b"ZOLB: " + built_in("1.0") + b"\n" + usage()
TOO_MANY = b"ZOLB: " + built_in("1.1") + b"\n" + usage()
READ_ERROR = b"ZOLB: " + built_in("1.2")
WRITE_ERROR = b"ZOLB: " + built_in("1.3")

GERMAN = ("# German, UTF-8\n"
          "0.0:Übersetzt Zeichen\n"
          "0.1:Aufruf:\n"
          "1.0:Zu wenige Argumente\n"
          "1.1:Zu viele Argumente\n"
          "1.2:Lesefehler\n"
          "1.3:Schreibfehler\n"
          "1.4:Eingabedatei ist Ausgabedatei\n"
          "2.0:Datei\n").encode()
GERMAN_NOT_ENOUGH = ("ZOLB: Zu wenige Argumente\n".encode()
                     + usage("Übersetzt Zeichen".encode(), b"Aufruf:", b"Datei"))


def catalog_case(name, files, env, stderr_first_line, **fields):
    """A call with one argument, showing which catalog text of key 1.0 wins."""
    return Case(name, ["x"], files=files, env=env, status=1,
                stderr=b"ZOLB: " + stderr_first_line + b"\n" + usage(), **fields)


GERMAN_ENV = {"LANG": "de", "NLSPATH": "{root}\\nls"}


def german_catalog_case(name, catalog, stderr_first_line, **fields):
    """catalog_case with the bytes `catalog` as nls/zolb.de, found through LANG=de."""
    return catalog_case(name, {"nls/zolb.de": catalog}, GERMAN_ENV, stderr_first_line, **fields)


CASES = [
    # The argument count.
    Case("no arguments", [], stdin=b"abc", stderr=NOT_ENOUGH, status=1),
    Case("one argument", ["a"], stdin=b"abc", stderr=NOT_ENOUGH, status=1),
    Case("three arguments read no input", ["a", "b", "c"], stdin=b"abc",
         stderr=TOO_MANY, status=1),
    Case("many arguments", ["a"] * 9, stderr=TOO_MANY, status=1),

    # The copy and the notation.
    Case("empty input", ["a", "b"]),
    Case("tabs to underscores", ["\\t", "_"], stdin=b"a\tb\t\tc\n", stdout=b"a_b__c\n"),
    Case("only the first byte counts", ["ab", "cd"], stdin=b"abcd", stdout=b"cbcd"),
    Case("a lone caret", ["^", "x"], stdin=b"^a^", stdout=b"xax"),
    Case("a lone backslash", ["\\", "/"], stdin=b"a\\b\\", stdout=b"a/b/"),
    Case("escaped backslash", ["\\\\", "|"], stdin=b"\\\\", stdout=b"||"),
    Case("decimal codes", ["\\65", "\\66"], stdin=b"ABBA", stdout=b"BBBB"),
    Case("caret letter, lower case", ["^a", "x"], stdin=b"\x01a\x01", stdout=b"xax"),
    Case("caret letter, upper case", ["^A", "x"], stdin=b"\x01A", stdout=b"xA"),
    Case("caret escape", ["^[", "E"], stdin=b"\x1b[0m", stdout=b"E[0m"),
    Case("caret at sign is NUL", ["^@", "0"], stdin=b"a\0b", stdout=b"a0b"),
    Case("hex is no number: NUL", ["\\x41", "y"], stdin=b"A\0A\0", stdout=b"AyAy"),
    Case("backslash letter is NUL", ["\\a", "-"], stdin=b"a\0", stdout=b"a-"),
    Case("NUL to newline", ["\\0", "\\n"], stdin=b"a\0b\0", stdout=b"a\nb\n",
         systems=POSIX_ONLY),
    Case("backspace and vertical tab", ["\\b", "\\v"], stdin=b"a\bb", stdout=b"a\vb"),
    Case("match above 255 leaves the input", ["\\300", "x"], stdin=b"\xc0\x2c,", stdout=b"\xc0\x2c,"),
    Case("negative match leaves the input", ["^?", "x"], stdin=b"\xff\x7f?", stdout=b"\xff\x7f?"),
    Case("replacement keeps its low 8 bits", ["a", "\\321"], stdin=b"banana", stdout=b"bAnAnA"),
    Case("replacement minus one is 255", ["a", "^?"], stdin=b"aa", stdout=b"\xff\xff"),
    Case("decimal wraps at 16 bits", ["\\65601", "z"], stdin=b"AB", stdout=b"zB"),
    # "\udce9" is the lone byte E9 on the command line (surrogateescape).
    Case("a high byte matches itself", ["\udce9", "e"], stdin=b"caf\xe9", stdout=b"cafe"),
    Case("one byte of UTF-8", ["é", "e"], stdin="café".encode(), stdout=b"cafe\xa9"),
    Case("all bytes pass", ["\\127", "\\128"], stdin=bytes(range(1, 256)),
         stdout=bytes(range(1, 127)) + b"\x80" + bytes(range(128, 256)), systems=POSIX_ONLY),
    Case("large input", ["0", "1"], stdin=b"0123456789" * 100000,
         stdout=b"1123456789" * 100000),
    Case("input without a final newline", ["x", "y"], stdin=b"xx", stdout=b"yy"),

    # The catalog search.
    catalog_case("no LANG: defaults", {"nls/zolb.de": GERMAN}, {"NLSPATH": "{root}\\nls"},
                 built_in("1.0")),
    catalog_case("no NLSPATH: defaults", {"nls/zolb.de": GERMAN}, {"LANG": "de"},
                 built_in("1.0")),
    Case("German usage screen", ["x"], files={"nls/zolb.de": GERMAN},
         env=GERMAN_ENV, stderr=GERMAN_NOT_ENOUGH, status=1),
    Case("German too many", ["1", "2", "3"], files={"nls/zolb.de": GERMAN},
         env=GERMAN_ENV, status=1,
         stderr="ZOLB: Zu viele Argumente\n".encode()
         + usage("Übersetzt Zeichen".encode(), b"Aufruf:", b"Datei")),
    catalog_case("language directory comes first",
                 {"nls/de/zolb": b"1.0:dir\n", "nls/zolb.de": b"1.0:ext\n"},
                 {"LANG": "de", "NLSPATH": "{root}\\nls"}, b"dir"),
    catalog_case("the extension", {"nls/zolb.en": b"1.0:ext\n"},
                 {"LANG": "en", "NLSPATH": "{root}\\a;{root}\\nls"}, b"ext"),
    catalog_case("entries in order",
                 {"a/zolb.en": b"1.0:first\n", "b/en/zolb": b"1.0:second\n"},
                 {"LANG": "en", "NLSPATH": "{root}\\a;{root}\\b"}, b"first"),
    catalog_case("empty entries are skipped", {"b/zolb.en": b"1.0:found\n"},
                 {"LANG": "en", "NLSPATH": ";;{root}\\b;"}, b"found"),
    catalog_case("language with a region", {"nls/zolb.de": b"1.0:region\n"},
                 {"LANG": "de-DE", "NLSPATH": "{root}\\nls"}, b"region"),
    catalog_case("region with five characters", {"nls/zolb.de-D": b"1.0:long\n",
                                                  "nls/zolb.de": b"1.0:short\n"},
                 {"LANG": "de-DE", "NLSPATH": "{root}\\nls"}, b"long", systems=NOT_DOS),
    catalog_case("underscore needs its own file", {"nls/zolb.de": b"1.0:never\n"},
                 {"LANG": "de_DE", "NLSPATH": "{root}\\nls"}, built_in("1.0")),
    catalog_case("extension of a dotted LANG", {"nls/zolb.xyz": b"1.0:dotted\n"},
                 {"LANG": ".xyz", "NLSPATH": "{root}\\nls"}, b"dotted"),
    # 'nls/de/zolb' is a directory, so 'nls/zolb.de' loads.
    german_catalog_case("a directory candidate is skipped", b"1.0:next\n", b"next",
                        dirs=["nls/de/zolb"]),
    german_catalog_case("missing key falls back", b"1.1:only this\n", built_in("1.0")),
    german_catalog_case("empty catalog", b"", built_in("1.0")),
    german_catalog_case("the last line of a key wins", b"1.0:first\n1.0:second\n", b"second"),
    german_catalog_case("a last line without newline counts", b"1.1:x\n1.0:last", b"last"),
    german_catalog_case("colons in the text", b"::1.0:a:b\n", b"a:b"),
    german_catalog_case("comments", b"#1.0:comment\n# 1.0:comment\n", built_in("1.0")),
    german_catalog_case("key with blanks is not the key", b"1.0 : spaced\n", built_in("1.0")),
    german_catalog_case("empty text", b"1.0:\n", b""),
    german_catalog_case("NUL before newline joins lines", b"1.0:one\0\n1.1:two\n", b"one1.1:two"),
    german_catalog_case("escapes", b"1.0:\\x41\\102\\q\\\\\\x4\\tend\\\n", b"ABq\\x4\tend"),
    german_catalog_case("a decoded NUL ends the text", b"1.0:cut\\000here\n", b"cut"),
    # The file is read in blocks of 4,096 bytes: one byte past a block is a
    # last read of one byte, and then the end.
    german_catalog_case("a catalog one byte past its blocks ends",
                        b"#" + b"x" * 4085 + b"\n1.0:found\n", b"found"),
]

# A language value is a name, never a path: one that holds a '/' or a '\'
# (on DOS and Windows a ':' too), or is '.' or '..', is not used at all, and the
# catalogs planted where its candidates would lead are not read.
PLANTED = {"nls/zolb.de": b"1.0:de\n", "nls/zolb": b"1.0:nls/zolb\n",
           "outside/zolb": b"1.0:outside/zolb\n", "outside/evil/zolb": b"1.0:outside/evil/zolb\n",
           "x": b"1.0:x\n", "zolb": b"1.0:zolb\n", "elsewhere/zolb": b"1.0:elsewhere/zolb\n"}
CASES += [
    catalog_case(f"a language that is a path: {name}", PLANTED,
                 dict(env, NLSPATH="{root}\\nls"), built_in("1.0"), dirs=["nls/zolb.q"], **more)
    for name, env, more in [
        ("up and down with '/'", {"LANG": "../outside/evil"}, {}),
        ("up with '\\'", {"LANG": "..\\outside"}, {}),
        ("through the extension", {"LANG": ".q/../../x"}, {}),
        ("'..'", {"LANG": ".."}, {}),
        ("'.'", {"LANG": "."}, {}),
        ("from LC_MESSAGES, not replaced by LANG", {"LC_MESSAGES": "../elsewhere", "LANG": "de"},
         {"systems": POSIX_ONLY}),
        ("absolute", {"LANG": "/" + "../" * 40 + "{root}/outside"}, {"systems": POSIX_ONLY}),
    ]
]
CASES += [
    catalog_case("a language with dots and '@' is a name", {"nls/zolb.de_D": b"1.0:euro\n"},
                 {"LANG": "de_DE.UTF-8@euro", "NLSPATH": "{root}\\nls"}, b"euro", systems=NOT_DOS),
    catalog_case("a language with a region is a name", {"nls/pt-BR/zolb": b"1.0:Brasil\n"},
                 {"LANG": "pt-BR", "NLSPATH": "{root}\\nls"}, b"Brasil"),
    # ':' separates no path on POSIX; the DOS family takes it for a drive's.
    catalog_case("a ':' in the language on POSIX", {"nls/zolb.a:b": b"1.0:colon\n"},
                 {"LANG": "a:b", "NLSPATH": "{root}\\nls"}, b"colon", systems=POSIX_ONLY),
]

# Failures of the streams (POSIX): the error with the system's reason, and
# status 1. A small input meets the failure at the last write; 1 MiB, larger
# than any block the program reads, meets it inside the copy.
# The reason follows the catalog's language where the C library has texts in
# it (tests/e2e/system_reason_test.py asks it for German); the German catalog
# of these rows is found as the language xx, which no C library knows, so
# that the reason is the English one on every system.
NO_SPACE = b": No space left on device\n"
BAD_DESCRIPTOR = b": Bad file descriptor\n"
CASES += [Case(name, ["a", "b"], stdin=stdin, stdin_from=stdin_from, stdout_to=stdout_to,
               files={"nls/zolb.xx": GERMAN} if german else {},
               env=dict(GERMAN_ENV, LANG="xx") if german else {},
               stderr=stderr, status=1, systems=POSIX_ONLY)
          for name, stdin, stdin_from, stdout_to, german, stderr in [
    ("output on a full device", b"abc", None, "full", False, WRITE_ERROR + NO_SPACE),
    ("1 MiB to a full device", b"a" * MIB, None, "full", False, WRITE_ERROR + NO_SPACE),
    ("German write error", b"abc", None, "full", True, b"ZOLB: Schreibfehler" + NO_SPACE),
    ("output closed", b"abc", None, "closed", False, WRITE_ERROR + BAD_DESCRIPTOR),
    ("1 MiB to a closed output", b"a" * MIB, None, "closed", False, WRITE_ERROR + BAD_DESCRIPTOR),
    ("input is a directory", b"", "directory", None, False, READ_ERROR + b": Is a directory\n"),
    ("input closed", b"", "closed", None, False, READ_ERROR + BAD_DESCRIPTOR),
    # With descriptor 0 closed, the catalog is read from a descriptor of its own
    # (the German text shows, not the error of reading the closed input), and
    # it is not left on descriptor 0 as the input (a read error, not an empty
    # copy with status 0).
    ("input closed is not the catalog", b"", "closed", None, True, b"ZOLB: Lesefehler" + BAD_DESCRIPTOR),
]]

# From a regular file into a regular file the copy takes its largest blocks:
# an input of several of them and a part, every byte value in every position.
SEVERAL_BLOCKS = bytes(range(256)) * 4100 + bytes(range(97, 256))
CASES += [
    Case("a file into a file, several blocks", ["a", "b"], stdin=SEVERAL_BLOCKS,
         stdin_from="file", stdout_to="file",
         stdout=SEVERAL_BLOCKS.translate(bytes.maketrans(b"a", b"b")), systems=POSIX_ONLY),
]

# The language on POSIX is that of messages: LC_ALL, else LC_MESSAGES (each
# when not empty), else LANG. Elsewhere LANG alone counts.
LOCALE_FILES = {"nls/zolb.de": b"1.0:de\n", "nls/zolb.fr": b"1.0:fr\n", "nls/zolb": b"1.0:none\n"}
CASES += [
    catalog_case(f"language from {name}", LOCALE_FILES, dict(env, NLSPATH="{root}\\nls"), shown,
                 systems=POSIX_ONLY)
    for name, env, shown in [
        ("LC_ALL over LC_MESSAGES and LANG", {"LC_ALL": "de", "LC_MESSAGES": "fr", "LANG": "fr"}, b"de"),
        ("LC_ALL without LANG", {"LC_ALL": "de"}, b"de"),
        ("LC_MESSAGES over LANG", {"LC_MESSAGES": "de", "LANG": "fr"}, b"de"),
        ("LANG under empty LC_ALL and LC_MESSAGES", {"LC_ALL": "", "LC_MESSAGES": "", "LANG": "de"}, b"de"),
        ("LC_MESSAGES under an empty LC_ALL", {"LC_ALL": "", "LC_MESSAGES": "de", "LANG": "fr"}, b"de"),
        ("LC_ALL=C: built-in texts", {"LC_ALL": "C", "LANG": "de"}, built_in("1.0")),
        ("LC_MESSAGES=POSIX: built-in texts", {"LC_MESSAGES": "POSIX", "LANG": "de"},
         built_in("1.0")),
        ("an empty LANG, which is set", {"LANG": ""}, b"none"),
        ("nothing but empty LC_ALL and LC_MESSAGES: no search", {"LC_ALL": "", "LC_MESSAGES": ""},
         built_in("1.0")),
        ("LANG, not LC_CTYPE", {"LC_CTYPE": "fr", "LANG": "de"}, b"de"),
    ]
]

# A file that is its own output. Its bytes hold no line end and no Ctrl-Z, so
# that the text mode of the Windows build keeps them as they are; 1 MiB of them
# is several of the largest copy blocks.
SAME_FILE = b"abcdefgh" * (MIB // 8)
INPUT_IS_OUTPUT = b"ZOLB: " + built_in("1.4") + b"\n"
CASES += [
    Case("input appended to itself", ["a", "b"], files={"f": SAME_FILE}, streams_on="append",
         stdout=SAME_FILE, stderr=INPUT_IS_OUTPUT, status=1, systems=NOT_DOS),
    Case("input and output on one position", ["a", "b"], files={"f": SAME_FILE},
         streams_on="shared", stdout=SAME_FILE, stderr=INPUT_IS_OUTPUT, status=1, systems=NOT_DOS),
    Case("input and output on one position, duplicated", ["a", "b"], files={"f": SAME_FILE},
         streams_on="shared, duplicated", stdout=SAME_FILE, stderr=INPUT_IS_OUTPUT, status=1,
         systems=NOT_DOS),
    Case("output ahead of the input", ["a", "b"], files={"f": SAME_FILE}, streams_on="ahead",
         stdout=SAME_FILE, stderr=INPUT_IS_OUTPUT, status=1, systems=NOT_DOS),
    Case("German: input is output", ["a", "b"], files={"f": SAME_FILE, "nls/zolb.de": GERMAN},
         env={"LANG": "de", "NLSPATH": "{root}\\nls"}, streams_on="append", stdout=SAME_FILE,
         stderr="ZOLB: Eingabedatei ist Ausgabedatei\n".encode(), status=1, systems=NOT_DOS),
    Case("a translation in place", ["a", "_"], files={"f": SAME_FILE}, streams_on="in place",
         stdout=SAME_FILE.replace(b"a", b"_"), systems=NOT_DOS),
    # The output behind the input: each block is written before where it was read.
    Case("output behind the input", ["a", "_"], files={"f": SAME_FILE}, streams_on="behind",
         stdout=SAME_FILE[1:].replace(b"a", b"_") + SAME_FILE[-1:], systems=POSIX_ONLY),
    # Both open alike: only moving one position tells them from one open file.
    Case("a translation in place, both open for reading and writing", ["a", "_"],
         files={"f": SAME_FILE}, streams_on="in place, both read and write",
         stdout=SAME_FILE.replace(b"a", b"_"), systems=POSIX_ONLY),
    # The Windows text mode writes each LF as CR LF: CR LF lines keep their
    # length in place, but bare LFs would make the output overtake the input.
    Case("in place, CR LF lines", ["a", "_"], files={"f": b"ab\r\n" * 75000},
         streams_on="in place", text_stdout=b"_b\r\n" * 75000, systems=WIN32_ONLY),
    Case("in place, bare LFs would overtake the input", ["a", "_"], files={"f": b"ab\n" * 100000},
         streams_on="in place", text_stdout=b"ab\n" * 100000, status=1,
         stderr=WRITE_ERROR + b": the output would overwrite input not yet read\n",
         systems=WIN32_ONLY),
    Case("an empty file appended to itself", ["a", "b"], files={"f": b""}, streams_on="append",
         systems=NOT_DOS),
    Case("one file appended to another", ["a", "b"], files={"f": b"abc", "g": b"xy"},
         streams_on="two files", stdout=b"xybbc", systems=NOT_DOS),
]
