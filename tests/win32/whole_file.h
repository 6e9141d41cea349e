/* A whole file read into memory, for the Windows test helpers. */
#ifndef ZOLB_TESTS_WIN32_WHOLE_FILE_H
#define ZOLB_TESTS_WIN32_WHOLE_FILE_H

#include <cstdio>
#include <string>

/* Appends the bytes of the file at `path` to `out`; false when it cannot be
 * opened. "N": the handle is not inherited by a zolb.exe started meanwhile. */
inline bool read_whole_file(const char *path, std::string &out)
{
    FILE *f = fopen(path, "rbN");
    if (f == nullptr)
        return false;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, got);
    fclose(f);
    return true;
}

#endif
