/* What the program shows, as the C++ tests expect it: the banner, the
 * built-in text of each catalog key and the usage screen, read from
 * tests/expected_texts.cat (ZOLB_EXPECTED_TEXTS, its path, is given by
 * tests/CMakeLists.txt), where they are written once for the Python tests
 * too (tests/expected_texts.py). */
#ifndef ZOLB_TESTS_EXPECTED_TEXTS_H
#define ZOLB_TESTS_EXPECTED_TEXTS_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace expected {

/* The text of `key` in tests/expected_texts.cat, its escapes (\n, \\) undone;
 * a key the file lacks ends the test program. */
inline const std::string &text(const std::string &key)
{
    static const std::map<std::string, std::string> entries = [] {
        std::map<std::string, std::string> read;
        std::ifstream file(ZOLB_EXPECTED_TEXTS);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", ZOLB_EXPECTED_TEXTS);
            std::exit(1);
        }
        for (std::string line; std::getline(file, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            size_t colon = line.find(':');
            std::string value;
            for (size_t i = colon + 1; colon != std::string::npos && i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size())
                    value += line[++i] == 'n' ? '\n' : line[i];
                else
                    value += line[i];
            }
            read[line.substr(0, colon)] = value;
        }
        return read;
    }();
    auto found = entries.find(key);
    if (found == entries.end()) {
        std::fprintf(stderr, "%s has no key %s\n", ZOLB_EXPECTED_TEXTS, key.c_str());
        std::exit(1);
    }
    return found->second;
}

inline const std::string copyright = text("copyright");

/* The texts of the usage screen; each defaults to its built-in text. */
struct usage_texts {
    std::string description = text("0.0");
    std::string usage = text("0.1");
    std::string file = text("2.0");
};

/* The built-in texts of the error lines. */
inline const std::string not_enough_arguments = text("1.0");
inline const std::string too_many_arguments = text("1.1");
inline const std::string read_error = text("1.2");
inline const std::string write_error = text("1.3");
inline const std::string input_is_output = text("1.4");

/* The banner and the usage lines that follow an error line. */
inline std::string usage_screen(const usage_texts &t = usage_texts())
{
    const std::map<std::string, std::string> fields = {
        {"version", ZOLB_VERSION}, {"copyright", copyright},
        {"0.0", t.description},    {"0.1", t.usage},
        {"2.0", t.file}};
    const std::string &layout = text("usage_screen");
    std::string screen;
    for (size_t i = 0; i < layout.size(); ++i) {
        size_t close = layout[i] == '{' ? layout.find('}', i) : std::string::npos;
        auto field = close == std::string::npos ? fields.end() : fields.find(layout.substr(i + 1, close - i - 1));
        if (field == fields.end()) {
            screen += layout[i];
        } else {
            screen += field->second;
            i = close;
        }
    }
    return screen;
}

} // namespace expected

#endif
