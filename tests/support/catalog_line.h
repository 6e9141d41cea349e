/* A catalog line split as the format says, for the tests' own readers of
 * catalogs, which stay apart from catalog/catalog.cpp so that they can check
 * it: a comment ('#' first), an empty line and one of nothing but ':' hold no
 * entry; else the key runs from after any leading ':' to the next ':', and
 * the text is the rest after that ':' (has_colon false: there is none). */
#ifndef ZOLB_TESTS_SUPPORT_CATALOG_LINE_H
#define ZOLB_TESTS_SUPPORT_CATALOG_LINE_H

#include <optional>
#include <string>

struct catalog_entry {
    std::string key;
    std::string text;
    bool has_colon;
};

inline std::optional<catalog_entry> split_catalog_line(const std::string &line)
{
    if (line.empty() || line[0] == '#')
        return std::nullopt;
    size_t key_start = line.find_first_not_of(':');
    if (key_start == std::string::npos)
        return std::nullopt;
    size_t colon = line.find(':', key_start);
    if (colon == std::string::npos)
        return catalog_entry{line.substr(key_start), "", false};
    return catalog_entry{line.substr(key_start, colon - key_start), line.substr(colon + 1), true};
}

#endif
