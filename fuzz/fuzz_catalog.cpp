/* Catalog loading from arbitrary file bytes, then lookups.
 *
 * The input is the whole catalog file. Properties:
 *   - the file loads (descriptor 1), is closed, and every key it stores
 *     answers with the text of its last line, through msgtab_fetch and, for
 *     keys of the form "%d.%d", through catalog_get;
 *   - the table holds those keys and no other: exactly a record, a key and a
 *     text per key are left on the heap;
 *   - the same file loaded again with one heap call failing (chosen from the
 *     input) still loads, leaves every key with either the default or one of
 *     its own texts, and leaves nothing on the heap beyond the table.
 * The file's lines are found here by the loader's rules: a newline ends a line
 * unless the physical line before it is not empty and ends in a NUL, which is
 * then removed; an unterminated last line counts when it holds characters. */
#include "catalog/catalog.h"
#include "catalog/msgtab.h"
#include "fuzz/fuzz_support.h"
#include "platform/test/test_platform.h"
#include "tests/support/catalog_line.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> catalog_lines(const std::string &file)
{
    std::vector<std::string> lines;
    std::string line;
    size_t physical_start = 0;
    for (char c : file) {
        if (c != '\n') {
            line += c;
        } else if (line.size() > physical_start && line.back() == '\0') {
            line.pop_back();
            physical_start = line.size();
        } else {
            lines.push_back(line);
            line.clear();
            physical_start = 0;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

/* Every text each key is given, in the order of the file; the last one wins. */
std::map<std::string, std::vector<std::string>> texts_by_key(const std::string &file)
{
    std::map<std::string, std::vector<std::string>> texts;
    for (std::string line : catalog_lines(file)) {
        line = line.substr(0, line.find('\0')); /* the loader sees a C string */
        std::optional<catalog_entry> entry = split_catalog_line(line);
        if (entry)
            texts[entry->key].push_back(catalog_unescape(&entry->text[0]));
    }
    return texts;
}

/* The set and number of a key written as "%d.%d" would write it. */
bool numbers_of(const std::string &key, int *set, int *number)
{
    size_t dot = key.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size() || key.size() > 23)
        return false;
    char *end = nullptr;
    long long a = std::strtoll(key.c_str(), &end, 10);
    long long b = std::strtoll(key.c_str() + dot + 1, &end, 10);
    if (a < INT32_MIN || a > INT32_MAX || b < INT32_MIN || b > INT32_MAX)
        return false;
    char written[32];
    std::snprintf(written, sizeof written, "%d.%d", static_cast<int>(a), static_cast<int>(b));
    if (key != written)
        return false;
    *set = static_cast<int>(a);
    *number = static_cast<int>(b);
    return true;
}

void load(const std::string &file, long failing_heap_call)
{
    test_platform_reset();
    test_add_file("\\cat", file);
    test_fail_heap_call(failing_heap_call);
    FUZZ_REQUIRE(catalog_open("\\cat", 0) == CATALOG_LOADED);
    FUZZ_REQUIRE(test_open_files() == 0);
}

const char fallback[] = "(default)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string file(reinterpret_cast<const char *>(data), size);
    const auto texts = texts_by_key(file);

    load(file, 0);
    long heap_calls = test_heap_calls();
    for (const auto &k : texts) {
        msgtab_entry *entry = msgtab_fetch(k.first.c_str());
        FUZZ_REQUIRE(entry != nullptr && entry->text != nullptr);
        FUZZ_REQUIRE(k.second.back() == entry->text);
        int set = 0, number = 0;
        if (numbers_of(k.first, &set, &number))
            FUZZ_REQUIRE(catalog_get(CATALOG_LOADED, set, number, fallback) == entry->text);
    }
    FUZZ_REQUIRE(test_live_blocks() == 3 * texts.size());
    // The program's own keys, found or not, answer as the table says.
    const int program_keys[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}};
    for (const auto &key : program_keys) {
        int set = key[0], number = key[1];
        auto found = texts.find(std::to_string(set) + "." + std::to_string(number));
        const char *got = catalog_get(CATALOG_LOADED, set, number, fallback);
        FUZZ_REQUIRE(found == texts.end() ? got == fallback : found->second.back() == got);
    }
    // A second open while this one is open makes no search.
    FUZZ_REQUIRE(catalog_open("\\cat", 0) == CATALOG_NO_SEARCH);
    FUZZ_REQUIRE(catalog_get(CATALOG_NO_SEARCH, 1, 0, fallback) == fallback);

    // Again, with one heap call failing: which one follows from the input.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    load(file, 1 + static_cast<long>(h % static_cast<uint32_t>(heap_calls)));
    size_t blocks = 0;
    for (const auto &k : texts) {
        msgtab_entry *entry = msgtab_fetch(k.first.c_str());
        if (entry == nullptr)
            continue;
        blocks += 2;
        if (entry->text == nullptr)
            continue;
        ++blocks;
        bool own = false;
        for (const std::string &t : k.second)
            own = own || t == entry->text;
        FUZZ_REQUIRE(own);
    }
    FUZZ_REQUIRE(test_live_blocks() == blocks);
    test_platform_reset();
    return 0;
}
