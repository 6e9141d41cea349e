/* Checks one catalog file the way the program reads it: loaded through the
 * program's own catalog search and decoder on the POSIX platform, then held
 * against what its author wrote. */
#ifndef ZOLB_TESTS_CATALOG_CHECK_H
#define ZOLB_TESTS_CATALOG_CHECK_H

#include <string>
#include <vector>

struct shipped_catalog {
    std::string name;                     /* "de", "pt_B": the file is zolb.NAME */
    std::string code_page;                /* "850": the DOS code page of its texts */
    std::vector<std::string> territories; /* ISO 3166-1 codes */
};

/* The rows of the table nls/catalogs, as the build read it. */
std::vector<shipped_catalog> shipped_catalog_table();

/* What is wrong with `nls_dir`/zolb.NAME, one text a fault; none when it is
 * sound. Looks for: an encoding comment missing from the first line, keys the
 * program does not use or that the file lacks or repeats, escapes that the
 * decoder would take otherwise than they read (anything but \\ \b \f \n \r \t
 * \v \xHH \OOO, or a text the program decodes to something else), control
 * characters in a shown text, and lines of the usage screen or the error lines
 * longer than 79 characters. */
std::vector<std::string> check_catalog(const std::string &nls_dir, const shipped_catalog &catalog);

#endif
