/* Out of memory while the catalog loads: every heap call of a load fails in
 * turn, and the table, the lookups, the open files and the live blocks are
 * checked against what that failure must leave behind:
 *   - the line buffer, or its growth: the loading ends there, as at the end of
 *     the file; the lines before it stay loaded;
 *   - a new key's record or key copy: that line's message is missing, and the
 *     loading goes on with the next line;
 *   - a text copy: the key stays with no text, so its lookup gives the default
 *     (even when an earlier line had given it a text); later lines go on;
 *   - nothing stays allocated but the table's records, keys and texts.
 * Which call is which follows from the loader's rules: for each line the line
 * reader's calls (counted by reading that line alone, so that how its buffer
 * grows is the line reader's business), then per stored line a record, a key
 * copy and a text copy for a new key, or a text copy for a known one; one more
 * read finds the end of the file. */
#include "catalog/catalog.h"
#include "catalog/line_reader.h"
#include "catalog/msgtab.h"
#include "platform/platform.h"
#include "platform/test/test_platform.h"
#include "tests/expected_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

/* A catalog file: its lines, and whether the last one ends in a newline. */
struct fixture {
    std::vector<std::string> lines;
    bool final_newline;
};

/* A catalog that meets every kind of heap call: a comment, a key given twice,
 * a line long enough to grow the line buffer, an empty line, a short line,
 * and a last line with no newline. */
const fixture every_kind = {{
    "# faults",
    "1.0:first",
    "0.0:a text long enough to grow the line buffer three times",
    "1.0:second",
    "",
    "2.0:012345",
    "1.1:last, with no newline",
}, false};

/* Short lines, each a new key, the last one ending in a newline. */
const fixture three_keys = {{"1.0:one", "1.1:two", "2.0:three"}, true};

std::string file_of(const fixture &f)
{
    std::string file;
    for (size_t i = 0; i < f.lines.size(); ++i)
        file += f.lines[i] + (i + 1 < f.lines.size() || f.final_newline ? "\n" : "");
    return file;
}

/* The heap calls of read_line for a file of `bytes`, up to its first line. */
long reader_calls(const std::string &bytes)
{
    test_platform_reset();
    test_add_file("line", bytes);
    platform_file *file = platform_file_open("line");
    platform_release(read_line(file, 0));
    platform_file_close(file);
    long calls = test_heap_calls();
    test_platform_reset();
    return calls;
}

/* The line reader's heap calls for each line the tests load, and for the read
 * that meets the end of the file: counted once, before each test. */
std::map<std::string, long> line_calls;
long end_of_file_calls = 0;

void count_reader_calls(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        line_calls[line] = reader_calls(line + "\n");
    end_of_file_calls = reader_calls("");
}

/* key -> its text, or no text (a record whose text copy failed). */
using table = std::map<std::string, std::optional<std::string>>;

struct expected_load {
    table messages;
    long calls = 0; /* heap calls the load makes with `failing` as the failing one */
};

/* The table a load of `lines` leaves when heap call `failing` (1 = the first
 * of the load; 0 = none) fails. No line here holds an escape or a NUL. */
expected_load simulate_load(const std::vector<std::string> &lines, long failing)
{
    expected_load out;
    auto call_fails = [&] { return ++out.calls == failing; };
    for (const std::string &line : lines) {
        for (long call = 0; call < line_calls.at(line); ++call) {
            if (call_fails())
                return out; /* no line buffer, or it cannot grow: the loading ends */
        }
        if (line.empty() || line[0] == '#')
            continue;
        size_t colon = line.find(':');
        std::string key = line.substr(0, colon);
        std::string text = colon == std::string::npos ? "" : line.substr(colon + 1);
        auto known = out.messages.find(key);
        if (known == out.messages.end()) {
            if (call_fails() || call_fails())
                continue; /* no record, or no key copy: nothing stored */
            known = out.messages.emplace(key, std::nullopt).first;
        }
        known->second = call_fails() ? std::nullopt : std::optional<std::string>(text);
    }
    for (long call = 0; call < end_of_file_calls; ++call)
        call_fails(); /* the read that meets the end of the file */
    return out;
}

/* Blocks the table holds for `messages`: record and key, and the text if any. */
size_t table_blocks(const table &messages)
{
    size_t blocks = 0;
    for (const auto &m : messages)
        blocks += 2 + (m.second.has_value() ? 1 : 0);
    return blocks;
}

/* Checks the message table and the lookups against `expected`, for every key
 * the fixture names. */
void expect_table(const table &expected, const std::string &context)
{
    for (const char *key : {"1.0", "0.0", "2.0", "1.1"}) {
        auto want = expected.find(key);
        msgtab_entry *entry = msgtab_fetch(key);
        if (want == expected.end()) {
            EXPECT_EQ(entry, nullptr) << context << ": key " << key << " stored";
            continue;
        }
        ASSERT_NE(entry, nullptr) << context << ": key " << key << " missing";
        if (want->second.has_value()) {
            ASSERT_NE(entry->text, nullptr) << context << ": key " << key;
            EXPECT_EQ(std::string(entry->text), *want->second) << context << ": key " << key;
        } else {
            EXPECT_EQ(entry->text, nullptr) << context << ": key " << key << " kept a text";
        }
        int set = key[0] - '0', number = key[2] - '0';
        EXPECT_EQ(std::string(catalog_get(CATALOG_LOADED, set, number, "default")),
                  want->second.value_or("default"))
            << context << ": lookup of " << key;
    }
    EXPECT_EQ(test_live_blocks(), table_blocks(expected)) << context << ": blocks left over";
    EXPECT_EQ(test_open_files(), 0u) << context << ": a file was left open";
}

/* The catalog the whole program loads in the last test. */
const std::vector<std::string> program_lines = {"0.0:Übersetzt Zeichen", "0.1:Aufruf:",
                                                "1.0:Zu wenige Argumente", "2.0:Datei"};

class fault_injection : public ::testing::Test {
protected:
    void SetUp() override
    {
        count_reader_calls(every_kind.lines);
        count_reader_calls(three_keys.lines);
        count_reader_calls(program_lines);
        test_platform_reset();
    }
    void TearDown() override { test_platform_reset(); }
};

TEST_F(fault_injection, the_fixture_meets_every_kind_of_heap_call)
{
    // Without a failure the load makes exactly the calls the rules give, and
    // the fixture holds at least one call of each kind that matters.
    test_add_file("\\cat", file_of(every_kind));
    ASSERT_EQ(catalog_open("\\cat", 0), CATALOG_LOADED);
    expected_load clean = simulate_load(every_kind.lines, 0);
    EXPECT_EQ(test_heap_calls(), clean.calls);
    expect_table(clean.messages, "no failure");
    EXPECT_EQ(clean.messages.at("1.0"), "second");
    EXPECT_EQ(clean.messages.at("1.1"), "last, with no newline");
}

TEST_F(fault_injection, each_heap_call_of_a_load_fails_in_turn)
{
    for (const fixture &f : {every_kind, three_keys}) {
        long calls = simulate_load(f.lines, 0).calls;
        for (long failing = 1; failing <= calls + 1; ++failing) {
            test_platform_reset();
            test_add_file("\\cat", file_of(f));
            test_fail_heap_call(failing);
            std::string context = f.lines[0] + "...: heap call " + std::to_string(failing) +
                                  " of " + std::to_string(calls) + " failing";
            // A file that opened counts as loaded, however little of it was read.
            EXPECT_EQ(catalog_open("\\cat", 0), CATALOG_LOADED) << context;
            expect_table(simulate_load(f.lines, failing).messages, context);
        }
    }
}

TEST_F(fault_injection, a_failed_replacement_falls_back_to_the_default)
{
    // The failing call wanted: the text copy of the second '1.0' line, the
    // one call after which '1.0' has no text while '2.0' still loads.
    long failing = 0;
    long calls = simulate_load(every_kind.lines, 0).calls;
    for (long n = 1; n <= calls && failing == 0; ++n) {
        expected_load load = simulate_load(every_kind.lines, n);
        auto one_zero = load.messages.find("1.0");
        if (one_zero != load.messages.end() && !one_zero->second && load.messages.count("2.0"))
            failing = n;
    }
    ASSERT_NE(failing, 0);
    test_add_file("\\cat", file_of(every_kind));
    test_fail_heap_call(failing);
    ASSERT_EQ(catalog_open("\\cat", 0), CATALOG_LOADED);
    // 'first' was released when 'second' replaced it; the copy of 'second'
    // failed, so the default stands, and the lines after it still loaded.
    EXPECT_STREQ(catalog_get(CATALOG_LOADED, 1, 0, "Not enough arguments"), "Not enough arguments");
    EXPECT_STREQ(catalog_get(CATALOG_LOADED, 2, 0, "file"), "012345");
    EXPECT_STREQ(catalog_get(CATALOG_LOADED, 1, 1, "Too many"), "last, with no newline");
}

TEST_F(fault_injection, a_candidate_path_that_cannot_be_made_is_skipped)
{
    // Whichever heap call of the search fails before a catalog opens, the
    // candidate being made is skipped and the search goes on with the next.
    // Candidates: A\de\zolb, A\zolb.de, B\de\zolb, B\zolb.de (a catalog), and
    // then C's, where another catalog waits.
    auto search = [](long failing, bool with_catalogs, const char *nlspath = "A;B;C") {
        test_platform_reset();
        test_set_env("LANG", "de");
        test_set_env("NLSPATH", nlspath);
        if (with_catalogs) {
            test_add_file("B\\zolb.de", "1.0:from B\n");
            test_add_file("C\\zolb.de", "1.0:from C\n");
        }
        test_fail_heap_call(failing);
        return catalog_open("zolb", 0);
    };
    const std::vector<std::string> in_order = {"A\\de\\zolb", "A\\zolb.de", "B\\de\\zolb",
                                               "B\\zolb.de", "C\\de\\zolb", "C\\zolb.de"};
    // The calls a search makes for the first four candidates: those of one
    // through A and B that finds no catalog.
    EXPECT_EQ(search(0, false, "A;B"), CATALOG_NOT_FOUND);
    const long calls = test_heap_calls();
    ASSERT_GT(calls, 0);
    bool skipped_the_catalog = false;
    for (long failing = 1; failing <= calls; ++failing) {
        std::string context = "heap call " + std::to_string(failing) + " failing";
        EXPECT_EQ(search(failing, true), CATALOG_LOADED) << context;
        const std::vector<std::string> &tried = test_opened_paths();
        size_t skipped = 0;
        while (skipped < tried.size() && tried[skipped] == in_order[skipped])
            ++skipped;
        ASSERT_LT(skipped, 4u) << context << ": no candidate skipped";
        std::vector<std::string> want(in_order.begin(), in_order.begin() + 4);
        want.erase(want.begin() + skipped);
        if (skipped == 3)
            want.insert(want.end(), in_order.begin() + 4, in_order.end());
        EXPECT_EQ(tried, want) << context;
        EXPECT_STREQ(catalog_get(CATALOG_LOADED, 1, 0, "default"),
                     skipped == 3 ? "from C" : "from B") << context;
        EXPECT_EQ(test_live_blocks(), 3u) << context << ": only the table's record, key and text";
        skipped_the_catalog = skipped_the_catalog || skipped == 3;
    }
    EXPECT_TRUE(skipped_the_catalog) << "no failing call made the search pass over B\\zolb.de";
}

TEST_F(fault_injection, the_program_runs_whatever_allocation_fails)
{
    // The whole program, in-process, with each heap call of its run failing in
    // turn: the usage screen shows each text from the catalog or its default,
    // as the load left the table, and the copy is never touched.
    const std::string catalog = file_of({program_lines, true});
    const std::vector<std::string> &lines = program_lines;
    auto prepare = [&](long failing, bool with_catalog = true) {
        test_platform_reset();
        test_set_env("LANG", "de");
        test_set_env("NLSPATH", "N");
        if (with_catalog)
            test_add_file("N\\zolb.de", catalog);
        test_set_stdin("banana\n");
        test_fail_heap_call(failing);
    };
    prepare(0);
    ASSERT_EQ(test_run_main({"x"}), 1);
    const long calls = test_heap_calls();
    // The calls the search makes for the paths of N\de\zolb and N\zolb.de:
    // those of a run that finds no catalog.
    prepare(0, false);
    ASSERT_EQ(test_run_main({"x"}), 1);
    const long path_calls = test_heap_calls();
    ASSERT_EQ(calls, path_calls + simulate_load(lines, 0).calls);
    for (long failing = 1; failing <= calls; ++failing) {
        std::string context = "heap call " + std::to_string(failing) + " failing";
        prepare(failing);
        EXPECT_EQ(test_run_main({"x"}), 1) << context;
        // A failing call of the search skips one candidate: the catalog loads
        // whole unless its own path was the one that could not be made.
        const std::vector<std::string> &opened = test_opened_paths();
        const bool opened_catalog =
            std::find(opened.begin(), opened.end(), "N\\zolb.de") != opened.end();
        if (failing <= path_calls) {
            EXPECT_EQ(opened.size(), 1u) << context << ": not the other candidate alone";
        }
        table messages;
        if (failing > path_calls)
            messages = simulate_load(lines, failing - path_calls).messages;
        else if (opened_catalog)
            messages = simulate_load(lines, 0).messages;
        auto text = [&](const char *key, const std::string &fallback) {
            auto found = messages.find(key);
            return found != messages.end() && found->second ? *found->second : fallback;
        };
        const expected::usage_texts built_in;
        EXPECT_EQ(test_stderr(),
                  "ZOLB: " + text("1.0", expected::not_enough_arguments) + "\n" +
                      expected::usage_screen({text("0.0", built_in.description),
                                              text("0.1", built_in.usage),
                                              text("2.0", built_in.file)}))
            << context;
        EXPECT_EQ(test_live_blocks(), table_blocks(messages)) << context;

        prepare(failing);
        EXPECT_EQ(test_run_main({"a", "o"}), 0) << context;
        EXPECT_EQ(test_stdout(), "bonono\n") << context;
        EXPECT_EQ(test_stderr(), "") << context;
    }
}

TEST_F(fault_injection, a_hundred_thousand_lines_each_key_answers_its_last_text)
{
    // Far beyond the table's 101 chains: every key is stored twice, the later
    // text wins, and nothing is lost or left over.
    const int lines = 100000, keys = lines / 2;
    std::string file;
    for (int i = 0; i < lines; ++i)
        file += std::to_string(i % keys / 100) + "." + std::to_string(i % 100) + ":text " +
                std::to_string(i) + "\n";
    test_add_file("\\big", file);
    ASSERT_EQ(catalog_open("\\big", 0), CATALOG_LOADED);
    int wrong = 0;
    for (int k = 0; k < keys; ++k) {
        std::string want = "text " + std::to_string(k + keys);
        if (want != catalog_get(CATALOG_LOADED, k / 100, k % 100, "default"))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "keys without their last text";
    // Three blocks a key (record, key, text), and one more: a table of this
    // size has its insert's index, one block (catalog/msgtab.cpp).
    EXPECT_EQ(test_live_blocks(), 3u * keys + 1);
}

} // namespace
