/* What the program shows, as the C++ tests expect it: the two banner lines,
 * the built-in texts, and the usage screen. Written here once, apart from the
 * program's sources, so that a wrong text in the program is caught;
 * tests/expected_texts.py is the Python tests' counterpart. ZOLB_VERSION is
 * project()'s version, which CMake defines for every user of the core. */
#ifndef ZOLB_TESTS_EXPECTED_TEXTS_H
#define ZOLB_TESTS_EXPECTED_TEXTS_H

#include <string>

namespace expected {

inline const std::string copyright = "Copyright (C) 2026 The ZOLB developers. MIT License.";

/* The texts of the usage screen; each defaults to its built-in text. */
struct usage_texts {
    std::string description = "Translates characters"; /* key 0.0 */
    std::string usage = "Usage:";                      /* key 0.1 */
    std::string file = "file";                         /* key 2.0 */
};

/* The built-in texts of the error lines. */
inline const std::string not_enough_arguments = "Not enough arguments"; /* key 1.0 */
inline const std::string too_many_arguments = "Too many arguments";     /* key 1.1 */
inline const std::string input_is_output = "Input file is output file"; /* key 1.4 */

/* The banner and the usage lines that follow an error line. */
inline std::string usage_screen(const usage_texts &t = usage_texts())
{
    return "ZOLB " ZOLB_VERSION "\n" + copyright + "\n\nZOLB: " + t.description + "\n" + t.usage +
           "\n  ZOLB c1 c2 < " + t.file + " > " + t.file + "\n";
}

} // namespace expected

#endif
