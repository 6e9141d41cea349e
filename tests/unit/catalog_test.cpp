#include "catalog/catalog.h"
#include "catalog/msgtab.h"
#include "platform/dos_family/one_name.h"
#include "platform/test/test_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using paths = std::vector<std::string>;

class catalog : public ::testing::Test {
protected:
    void SetUp() override { test_platform_reset(); }
    void TearDown() override
    {
        EXPECT_EQ(test_open_files(), 0u) << "every catalog file was closed";
        test_platform_reset();
    }

    /* The candidate paths catalog_open tries with these variables, none loading. */
    paths candidates(const char *lang, const char *nlspath)
    {
        test_platform_reset();
        test_set_env("LANG", lang);
        test_set_env("NLSPATH", nlspath);
        EXPECT_EQ(catalog_open("zolb", 0), CATALOG_NOT_FOUND);
        return test_opened_paths();
    }
};

TEST_F(catalog, candidate_order)
{
    EXPECT_EQ(candidates("en", "C:\\A;C:\\B"),
              paths({"C:\\A\\en\\zolb", "C:\\A\\zolb.en", "C:\\B\\en\\zolb", "C:\\B\\zolb.en"}));
    EXPECT_EQ(candidates("de-DE", "C:\\NLS"),
              paths({"C:\\NLS\\de-DE\\zolb", "C:\\NLS\\zolb.de-D", "C:\\NLS\\zolb.de"}));
    // The third candidate needs '-' as the third character.
    EXPECT_EQ(candidates("de_DE", "N"), paths({"N\\de_DE\\zolb", "N\\zolb.de_D"}));
    EXPECT_EQ(candidates("d-", "N"), paths({"N\\d-\\zolb", "N\\zolb.d-"}));
    EXPECT_EQ(candidates("de-", "N"), paths({"N\\de-\\zolb", "N\\zolb.de-", "N\\zolb.de"}));
    // An extension that begins with '.' is used unchanged, and gets no second '.'.
    EXPECT_EQ(candidates(".xyz", "N"), paths({"N\\.xyz\\zolb", "N\\zolb.xyz"}));
    // A trailing separator: no second backslash, except where candidate 1 concatenates.
    EXPECT_EQ(candidates("en", "C:\\NLS\\"), paths({"C:\\NLS\\\\en\\zolb", "C:\\NLS\\zolb.en"}));
    EXPECT_EQ(candidates("en", "/usr/nls/"), paths({"/usr/nls/\\en\\zolb", "/usr/nls/zolb.en"}));
    // Empty entries are skipped; an empty LANG gives no extension.
    EXPECT_EQ(candidates("en", ";;A;;"), paths({"A\\en\\zolb", "A\\zolb.en"}));
    EXPECT_EQ(candidates("", "A"), paths({"A\\zolb", "A\\zolb"}));
    EXPECT_EQ(candidates("en", ""), paths({}));
}

TEST_F(catalog, long_values_are_never_cut)
{
    std::string dir(70000, 'd');
    std::string lang = "xx-" + std::string(500, 'L');
    EXPECT_EQ(candidates(lang.c_str(), ("a;" + dir).c_str()),
              paths({"a\\" + lang + "\\zolb", "a\\zolb.xx-L", "a\\zolb.xx",
                     dir + "\\" + lang + "\\zolb", dir + "\\zolb.xx-L", dir + "\\zolb.xx"}));
}

/* A platform on which every text is one name: the core refuses nothing of
 * its own. */
bool any_text_is_a_name(const char *) { return true; }

TEST_F(catalog, a_language_that_is_a_path_is_not_used)
{
    // Catalogs planted where the candidates of these values would lead, and
    // the catalog a name would find.
    const char *planted[] = {"N\\..\\outside\\zolb", "N\\../outside/evil\\zolb",
                             "N\\zolb.q/../../x", "N\\.\\zolb", "N\\..\\zolb",
                             "N\\zolb.de", "N\\C:\\zolb", "N\\zolb.de:x", "N\\...\\zolb",
                             "N\\. .\\zolb", "N\\zolb", "N\\zolb.", "N\\zolb...", "N\\*\\zolb",
                             "N\\zolb.*", "N\\zolb.de?"};
    const struct {
        const char *lang;
        bool (*rule)(const char *);
    } refused[] = {
        {"../outside/evil", dos_is_one_name}, {"..\\outside", dos_is_one_name},
        {".q/../../x", dos_is_one_name}, {"/../../../../tmp/x", dos_is_one_name},
        {"de/", dos_is_one_name}, {"\\", dos_is_one_name}, {".", dos_is_one_name},
        {"..", dos_is_one_name}, {"C:", dos_is_one_name}, {"de:x", dos_is_one_name},
        // What DOS and Windows read as the folder or the folders above.
        {"...", dos_is_one_name}, {"....", dos_is_one_name}, {".. .", dos_is_one_name},
        {".. ", dos_is_one_name}, {" ..", dos_is_one_name}, {". .", dos_is_one_name},
        {" ", dos_is_one_name}, {"...", windows_is_one_name}, {". .", windows_is_one_name},
        // DOS's wildcards.
        {"*", dos_is_one_name}, {"de?", dos_is_one_name},
    };
    for (const auto &r : refused) {
        test_platform_reset();
        test_set_one_name_rule(r.rule);
        for (const char *path : planted)
            test_add_file(path, "1.0:planted\n");
        test_set_env("LANG", r.lang);
        test_set_env("NLSPATH", "N");
        EXPECT_EQ(catalog_open("zolb", 0), CATALOG_NOT_FOUND) << r.lang;
        EXPECT_EQ(test_opened_paths(), paths()) << r.lang << ": no candidate is tried";
        EXPECT_STREQ(catalog_get(CATALOG_NOT_FOUND, 1, 0, "default"), "default") << r.lang;
    }
    // Names are searched as before: dots inside a name, an empty value, and
    // whatever the platform takes for a name.
    const struct {
        const char *lang;
        bool (*rule)(const char *);
        const char *loaded;
    } names[] = {
        {"de_DE.UTF-8@euro", dos_is_one_name, "N\\de_DE.UTF-8@euro\\zolb"},
        {"pt-BR", dos_is_one_name, "N\\pt-BR\\zolb"},
        {".xyz", dos_is_one_name, "N\\zolb.xyz"},
        {"..a", dos_is_one_name, "N\\zolb..a"},
        {"", dos_is_one_name, "N\\zolb"},
        {"de?", windows_is_one_name, "N\\zolb.de?"},
        {"...", any_text_is_a_name, "N\\...\\zolb"},
        {"sr_RS@latin", any_text_is_a_name, "N\\zolb.sr_R"},
        {"de:x", any_text_is_a_name, "N\\zolb.de:x"},
        // A dot and one character: a name, not "..".
        {".q", dos_is_one_name, "N\\zolb.q"},
    };
    for (const auto &n : names) {
        test_platform_reset();
        test_set_one_name_rule(n.rule);
        test_add_file(n.loaded, "1.0:found\n");
        test_set_env("LANG", n.lang);
        test_set_env("NLSPATH", "N");
        EXPECT_EQ(catalog_open("zolb", 0), CATALOG_LOADED) << n.lang;
        EXPECT_EQ(test_opened_paths().back(), n.loaded) << n.lang;
        EXPECT_STREQ(catalog_get(CATALOG_LOADED, 1, 0, "default"), "found") << n.lang;
    }
}

TEST_F(catalog, unset_variables_make_no_search)
{
    test_set_env("LANG", "de");
    EXPECT_EQ(catalog_open("zolb", 0), CATALOG_NO_SEARCH);
    test_platform_reset();
    test_set_env("NLSPATH", "N");
    EXPECT_EQ(catalog_open("zolb", 0), CATALOG_NO_SEARCH);
    EXPECT_TRUE(test_opened_paths().empty());
}

/* With no list of folders the platform's installation folder is searched, as
 * one folder whatever it holds; a set list, even an empty one, stands, and
 * no run without a language asks for the folder. */
TEST_F(catalog, the_installation_folder_is_one_folder)
{
    const struct {
        const char *lang, *nlspath, *installed;
        int result;
        paths tried;
        size_t asked; /* how often the installation folder was asked for */
    } cases[] = {
        {"de", nullptr, "X\\semi;q\\nls", CATALOG_LOADED,
         {"X\\semi;q\\nls\\de\\zolb", "X\\semi;q\\nls\\zolb.de"}, 1},
        {"en", nullptr, ";q\\nls;", CATALOG_NOT_FOUND, {";q\\nls;\\en\\zolb", ";q\\nls;\\zolb.en"}, 1},
        {"de", nullptr, "", CATALOG_NOT_FOUND, {}, 1},
        {"de", nullptr, nullptr, CATALOG_NO_SEARCH, {}, 1},
        {"..", nullptr, "X\\semi;q\\nls", CATALOG_NOT_FOUND, {}, 1},
        {"de", "", "X\\semi;q\\nls", CATALOG_NOT_FOUND, {}, 0},
        {"de", "q\\nls", "X\\semi;q\\nls", CATALOG_LOADED, {"q\\nls\\de\\zolb", "q\\nls\\zolb.de"}, 0},
        {nullptr, nullptr, "X\\semi;q\\nls", CATALOG_NO_SEARCH, {}, 0},
    };
    for (const auto &c : cases) {
        test_platform_reset();
        test_set_env("LANG", c.lang);
        test_set_env("NLSPATH", c.nlspath);
        test_set_installed_catalog_folder(c.installed);
        test_add_file("X\\semi;q\\nls\\zolb.de", "1.0:inside\n");
        test_add_file("q\\nls\\zolb.de", "1.0:relative\n");
        std::string shown = std::string("LANG=") + (c.lang ? c.lang : "(unset)") + " NLSPATH=" +
                            (c.nlspath ? c.nlspath : "(unset)") + " installed " +
                            (c.installed ? c.installed : "(none)");
        EXPECT_EQ(catalog_open("zolb", 0), c.result) << shown;
        EXPECT_EQ(test_opened_paths(), c.tried) << shown;
        EXPECT_EQ(test_installed_catalog_folder_calls(), c.asked) << shown;
        if (c.result == CATALOG_LOADED) {
            EXPECT_STREQ(catalog_get(1, 1, 0, "default"), c.nlspath ? "relative" : "inside") << shown;
        }
    }
}

TEST_F(catalog, first_loading_candidate_ends_the_search)
{
    test_set_env("LANG", "en");
    test_set_env("NLSPATH", "A;B");
    test_add_directory("A\\en\\zolb");
    test_add_file("B\\en\\zolb", "1.0:found\n");
    test_add_file("B\\zolb.en", "1.0:not this\n");
    EXPECT_EQ(catalog_open("zolb", 0), CATALOG_LOADED);
    EXPECT_EQ(test_opened_paths(), paths({"A\\en\\zolb", "A\\zolb.en", "B\\en\\zolb"}));
    EXPECT_STREQ(catalog_get(1, 1, 0, "default"), "found");
}

TEST_F(catalog, a_name_with_a_backslash_is_a_path)
{
    test_add_file("C:\\CAT\\MY", "0.0:mine\n");
    EXPECT_EQ(catalog_open("C:\\CAT\\MY", 0), CATALOG_LOADED);
    EXPECT_STREQ(catalog_get(1, 0, 0, "default"), "mine");
    catalog_close(1);
    EXPECT_EQ(catalog_open("C:\\NONE", 0), CATALOG_NOT_FOUND);
}

TEST_F(catalog, descriptor_states)
{
    test_set_env("LANG", "de");
    test_set_env("NLSPATH", "N");
    test_add_file("N\\zolb.de", "1.0:geladen\n");
    // The descriptors are numbers that callers keep and compare, not only
    // names: loaded is 1, no search -1, no catalog found 0.
    static_assert(CATALOG_NO_SEARCH == -1 && CATALOG_NOT_FOUND == 0 && CATALOG_LOADED == 1);
    ASSERT_EQ(catalog_open("zolb", 0), 1);
    // A second open while one is open makes no search; its lookups give defaults.
    size_t opened = test_opened_paths().size();
    EXPECT_EQ(catalog_open("zolb", 0), -1);
    EXPECT_EQ(test_opened_paths().size(), opened);
    EXPECT_STREQ(catalog_get(-1, 1, 0, "default"), "default");
    EXPECT_STREQ(catalog_get(1, 1, 0, "default"), "geladen");
    EXPECT_STREQ(catalog_get(1, 1, 1, "default"), "default");
    // Closing keeps the table: after a search that finds nothing, descriptor 0
    // is answered from it.
    catalog_close(1);
    EXPECT_STREQ(catalog_get(1, 1, 0, "default"), "default");
    test_set_env("NLSPATH", "ELSEWHERE");
    EXPECT_EQ(catalog_open("zolb", 0), 0);
    EXPECT_STREQ(catalog_get(0, 1, 0, "default"), "geladen");
    // An empty file still loads.
    test_add_file("E\\zolb.de", "");
    test_set_env("NLSPATH", "E");
    EXPECT_EQ(catalog_open("zolb", 0), 1);
}

TEST_F(catalog, line_format)
{
    test_add_file("\\cat",
                  "1.0:first\n"
                  "1.0:second\n"
                  "1.1:a:b\n"
                  ":2.0:x\n"
                  "3.0:\n"
                  "3.1\n"
                  "# 4.0:comment\n"
                  "#4.1:comment\n"
                  "\n"
                  ":::\n"
                  "5.0 : spaced\n"
                  "6.0:tab\\there\\\n"
                  "7.0:\\x41\\102\n"
                  "8.0:no newline at the end");
    ASSERT_EQ(catalog_open("\\cat", 0), CATALOG_LOADED);
    const struct {
        int set, number;
        const char *expected;
    } lookups[] = {
        {1, 0, "second"}, {1, 1, "a:b"}, {2, 0, "x"}, {3, 0, ""}, {3, 1, ""},
        {4, 0, "default"}, {4, 1, "default"}, {5, 0, "default"}, {6, 0, "tab\there"},
        {7, 0, "AB"}, {8, 0, "no newline at the end"},
    };
    for (const auto &l : lookups)
        EXPECT_STREQ(catalog_get(1, l.set, l.number, "default"), l.expected)
            << l.set << "." << l.number;
    // Keys are stored as written, blanks and all.
    ASSERT_NE(msgtab_fetch("5.0 "), nullptr);
    EXPECT_STREQ(msgtab_fetch("5.0 ")->text, " spaced");
    EXPECT_EQ(msgtab_fetch("# 4.0"), nullptr);
}

TEST_F(catalog, a_nul_before_a_newline_joins_two_lines)
{
    test_add_file("\\cat", std::string("1.0:one\0\n1.1:two\n", 17));
    ASSERT_EQ(catalog_open("\\cat", 0), CATALOG_LOADED);
    EXPECT_STREQ(catalog_get(1, 1, 0, "default"), "one1.1:two");
    EXPECT_STREQ(catalog_get(1, 1, 1, "default"), "default");
}

TEST_F(catalog, keys_of_any_numbers)
{
    test_add_file("\\cat", "-2147483648.2147483647:extremes\n-1.-1:negative\n");
    ASSERT_EQ(catalog_open("\\cat", 0), CATALOG_LOADED);
    EXPECT_STREQ(catalog_get(1, -2147483647 - 1, 2147483647, "default"), "extremes");
    EXPECT_STREQ(catalog_get(1, -1, -1, "default"), "negative");
}

TEST_F(catalog, a_read_error_ends_the_loading)
{
    test_add_file("\\cat", "1.0:kept\n1.1:cut off\n", 12);
    EXPECT_EQ(catalog_open("\\cat", 0), CATALOG_LOADED);
    EXPECT_STREQ(catalog_get(1, 1, 0, "default"), "kept");
    EXPECT_STREQ(catalog_get(1, 1, 1, "default"), "default");
}

TEST_F(catalog, a_catalog_that_grows_while_it_loads_ends_at_its_size_at_open)
{
    // Each byte read appends a line, as a log written to in the catalog
    // folder; the growth stops at 1 MiB, so that a loader that follows it
    // ends, with the wrong texts.
    test_add_file("\\log", "1.0:first\n1.1:sec");
    test_grow_file_while_read("\\log", "ond\n2.0:later\n", 1 << 20);
    EXPECT_EQ(catalog_open("\\log", 0), CATALOG_LOADED);
    EXPECT_STREQ(catalog_get(1, 1, 0, "default"), "first");
    EXPECT_STREQ(catalog_get(1, 1, 1, "default"), "sec") << "the last line as it was at open";
    EXPECT_STREQ(catalog_get(1, 2, 0, "default"), "default") << "nothing written after the open";
}

TEST_F(catalog, loading_ends_at_its_memory_bound)
{
    const uint64_t MiB = 1024 * 1024;
    // A line longer than the bound is cut and dropped, as by a read error, and
    // nothing after it is read; the texts before it stand.
    test_add_generated_file("\\long", "1.0:kept\n2.0:", "L", 200 * MiB, "\n1.1:after\n");
    EXPECT_EQ(catalog_open("\\long", 0), CATALOG_LOADED);
    EXPECT_STREQ(catalog_get(1, 1, 0, "default"), "kept");
    EXPECT_STREQ(catalog_get(1, 2, 0, "default"), "default");
    EXPECT_STREQ(catalog_get(1, 1, 1, "default"), "default");
    EXPECT_EQ(test_live_blocks(), 3u * 1) << "the line buffer is released";
    catalog_close(1);

    // Short lines: each counts its bytes and the table's blocks. Some
    // million lines reach the bound; the lines after it are not read.
    test_platform_reset();
    test_add_generated_file("\\many", "1.0:kept\n", "3.0:y\n", 24 * MiB, "1.1:after\n");
    EXPECT_EQ(catalog_open("\\many", 0), CATALOG_LOADED);
    EXPECT_STREQ(catalog_get(1, 1, 0, "default"), "kept");
    EXPECT_STREQ(catalog_get(1, 3, 0, "default"), "y");
    EXPECT_STREQ(catalog_get(1, 1, 1, "default"), "default");
    catalog_close(1);

    // A line that gives no key (a comment, an empty line, one of ':' alone)
    // counts its bytes alone: over a million of each, counted as records,
    // would pass the bound; as they are, they leave room for the text after.
    test_platform_reset();
    test_add_generated_file("\\comments", "", "#\n\n:\n", 7000000, "1.1:after\n");
    EXPECT_EQ(catalog_open("\\comments", 0), CATALOG_LOADED);
    EXPECT_STREQ(catalog_get(1, 1, 1, "default"), "after");
}

TEST_F(catalog, lang_extension)
{
    const struct {
        const char *lang, *extension;
    } cases[] = {{"en", ".en"}, {"de-DE", ".de-D"}, {"de", ".de"}, {"", ""},
                 {".xyz", ".xyz"}, {"abcd", ".abcd"}, {"de_DE.UTF-8", ".de_D"}};
    for (const auto &c : cases)
        EXPECT_STREQ(catalog_lang_extension(c.lang), c.extension) << c.lang;
}

TEST_F(catalog, any_flag_opens_alike)
{
    test_set_env("LANG", "de");
    test_set_env("NLSPATH", "N");
    test_add_file("N\\zolb.de", "1.0:geladen\n");
    for (int flag : {0, 1, -1, 0x7fffffff}) {
        ASSERT_EQ(catalog_open("zolb", flag), CATALOG_LOADED) << flag;
        EXPECT_STREQ(catalog_get(1, 1, 0, "default"), "geladen") << flag;
        catalog_close(1);
    }
}

} // namespace
