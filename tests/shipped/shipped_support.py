"""What the tests of the shipped files share: fault counting, reading a
catalog and the catalog table, and the usage screen a catalog gives."""
FAULTS = []


def fault(text):
    FAULTS.append(text)
    print("FAIL:", text)


def catalog_texts(path):
    """The key -> text pairs of a shipped catalog, escapes undecoded."""
    texts = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#") and ":" in line:
            key, text = line.split(":", 1)
            texts[key] = text
    return texts


def catalog_table(nls):
    """The rows of nls/catalogs: (catalog, code page, territories)."""
    rows = []
    for line in (nls / "catalogs").read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            name, code_page, *territories = line.split()
            rows.append((name, code_page, territories))
    return rows


def usage_screen(texts, version):
    """What a call with one argument writes to standard error, as POSIX writes it."""
    return (f"ZOLB: {texts['1.0']}\n"
            f"ZOLB {version}\n"
            "Copyright (C) 2026 The ZOLB developers. MIT License.\n"
            "\n"
            f"ZOLB: {texts['0.0']}\n"
            f"{texts['0.1']}\n"
            f"  ZOLB c1 c2 < {texts['2.0']} > {texts['2.0']}\n")
