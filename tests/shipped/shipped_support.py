"""What the tests of the shipped files share: fault counting, reading a
catalog, the usage screen a catalog gives, a build's CMake cache, and (from
tools/nls_catalogs.py) the catalog table with its territory rules."""
import sys
from pathlib import Path

TESTS = Path(__file__).resolve().parent.parent
sys.path[:0] = [str(TESTS), str(TESTS.parent / "tools")]
import expected_texts  # noqa: E402
import nls_catalogs  # noqa: E402,F401  (shared with tools/dos-catalogs)

FAULTS = []


def fault(text):
    """Reports one fault: every shipped test reports its faults so, and its
    summary line counts them (`finish`)."""
    FAULTS.append(text)
    print("FAIL:", text)


def finish(summary):
    """Prints the summary line with the count of faults, and gives the exit
    status: 1 when there was a fault."""
    print(f"{summary}, {len(FAULTS)} faults")
    return 1 if FAULTS else 0


def catalog_texts(path):
    """The key -> text pairs of a shipped catalog, escapes undecoded."""
    texts = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#") and ":" in line:
            key, text = line.split(":", 1)
            texts[key] = text
    return texts


def usage_screen(texts, version):
    """What a call with one argument writes to standard error, as POSIX writes it."""
    return f"ZOLB: {texts['1.0']}\n" + expected_texts.usage_screen(texts, version)


def cache_value(build, key):
    """The value of a build's CMake cache entry, or None."""
    lines = (Path(build) / "CMakeCache.txt").read_text().splitlines()
    return next((line.split("=", 1)[1] for line in lines if line.startswith(key + ":")), None)
