/* The catalogs in nls/, read by the program's own catalog code on the POSIX
 * platform. */
#include "tests/shipped/catalog_check.h"
#include "tests/support/repeated.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

/* Test names and failures show a catalog by its name. */
void PrintTo(const shipped_catalog &catalog, std::ostream *os)
{
    *os << "zolb." << catalog.name;
}

namespace {

// The macro is joined to "/nls" by the compiler, so it must be defined as a string literal.
const std::string nls_dir = ZOLB_SOURCE_DIR "/nls";

// Each fault starts a line of its own, indented; an empty list gives an empty string.
std::string joined(const std::vector<std::string> &faults)
{
    std::string all;
    for (const std::string &f : faults)
        all += "\n  " + f;
    return all;
}

// Each row of the table becomes a test of its own, so one bad catalog does not hide the result of
// another.
class shipped : public ::testing::TestWithParam<shipped_catalog> {};

TEST_P(shipped, catalog_is_sound)
{
    std::vector<std::string> faults = check_catalog(nls_dir, GetParam());
    EXPECT_TRUE(faults.empty()) << "zolb." << GetParam().name << ":" << joined(faults);
}

// The catalog's name becomes part of the test's name, where googletest takes letters, digits and
// underscores and wants no name twice; "pt_B" fits.
INSTANTIATE_TEST_SUITE_P(nls, shipped, ::testing::ValuesIn(shipped_catalog_table()),
                         [](const auto &info) { return info.param.name; });

TEST(catalog_table, lists_every_shipped_catalog_once)
{
    std::set<std::string> files;
    for (const fs::directory_entry &e : fs::directory_iterator(nls_dir)) {
        std::string name = e.path().filename().string();
        // rfind from position 0 tests the start of the name, and 5 is the length of "zolb.":
        // "zolb.de" gives "de". Other files in the folder are passed over.
        if (name.rfind("zolb.", 0) == 0)
            files.insert(name.substr(5));
    }
    // A multiset keeps repeats. Were "de" listed twice, the comparison of sets below would still
    // pass, but the sizes would differ.
    std::multiset<std::string> listed;
    std::set<std::string> languages;
    for (const shipped_catalog &c : shipped_catalog_table()) {
        listed.insert(c.name);
        // The first two letters are the language, so "pt_B" and "pt_P" both count as "pt"; the
        // last check of this test tells them apart.
        languages.insert(c.name.substr(0, 2));
        EXPECT_TRUE(c.code_page == "850" || c.code_page == "852" || c.code_page == "866")
            << c.name << ": code page " << c.code_page << " is none a DOS console of ours uses";
        EXPECT_FALSE(c.territories.empty()) << c.name;
        for (const std::string &t : c.territories)
            EXPECT_TRUE(t.size() == 2 && isupper(t[0]) && isupper(t[1])) << c.name << ": " << t;
    }
    // Fails both for a file without a row and for a row without a file.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), files);
    EXPECT_EQ(listed.size(), files.size()) << "a catalog is listed twice";
    for (const char *language : {"de", "fr", "es", "it", "nl", "pt", "pl", "ru"})
        EXPECT_EQ(languages.count(language), 1u) << "no catalog for " << language;
    EXPECT_EQ(files.count("pt_B") + files.count("pt_P"), 2u)
        << "Brazilian and European Portuguese each have a catalog";
}

/* The checks above look for each program key; this keeps their list in step
 * with the program's own. */
TEST(catalog_table, check_knows_every_program_message)
{
    // If the header cannot be read, the count is 0 while the probe still reports missing keys, so
    // the test fails instead of passing on nothing.
    std::ifstream header(ZOLB_SOURCE_DIR "/filter/messages.h");
    std::stringstream text;
    text << header.rdbuf();
    std::string s = text.str();
    size_t count = 0;
    // Counts definitions by their text: a message declared in another form than "constexpr message
    // " would not be counted. The step past each match keeps find from returning it again.
    for (size_t at = 0; (at = s.find("constexpr message ", at)) != std::string::npos; ++at)
        ++count;
    shipped_catalog probe{"pr", "850", {"DE"}};
    /* A catalog with no keys at all: one "missing" fault for each key checked. */
    fs::path dir = fs::temp_directory_path() / ("zolb-catalog-keys-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The unnamed stream is closed at the end of this statement, so the line is on disk before
    // check_catalog opens the file.
    std::ofstream(dir / "zolb.pr") << "# Probe, UTF-8\n";
    size_t missing = 0;
    // The probe earns other faults too; this piece of text picks out those for absent keys, of
    // which check_catalog gives one for each key.
    for (const std::string &f : check_catalog(dir.string(), probe))
        missing += f.find("is missing") != std::string::npos;
    fs::remove_all(dir);
    EXPECT_EQ(missing, count) << "filter/messages.h defines " << count << " messages";
}

/* Each fault the check is there to catch, shown by a small catalog that has it. */
struct faulty {
    // Names the case in failures, through PrintTo and expect_caught.
    const char *what;
    std::string file;
    const char *code_page;
    const char *fault; /* a piece of the fault expected */
};

// The seven keys besides 0.0, so that a file from with_description lacks none and its faults come
// from the description.
const char sound_rest[] = "0.1:Aufruf:\n1.0:Zu wenige Argumente\n1.1:Zu viele Argumente\n"
                          "1.2:Lesefehler\n1.3:Schreibfehler\n1.4:Eingabedatei ist Ausgabedatei\n"
                          "2.0:Datei\n";

/* A sound German catalog but for its description, key 0.0. */
std::string with_description(const std::string &description)
{
    // The description goes into the file as it is. An escape is written with a doubled backslash
    // in the C++ literal so that the file holds a single one.
    return "# German, UTF-8\n0.0:" + description + "\n" + sound_rest;
}

using checker = std::vector<std::string> (*)(const std::string &, const shipped_catalog &);

// Runs the check on a file made for the purpose, as catalog "xx". The process number in the
// folder's name keeps test processes running at once apart, and the folder is removed before the
// faults are returned.
std::vector<std::string> check_file(checker check, const std::string &bytes, const char *code_page)
{
    fs::path dir = fs::temp_directory_path() / ("zolb-catalog-check-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "zolb.xx", std::ios::binary) << bytes;
    std::vector<std::string> faults = check(dir.string(), {"xx", code_page, {"DE"}});
    fs::remove_all(dir);
    return faults;
}

// Must stand in the namespace of faulty, where googletest looks it up by the argument's type;
// otherwise a failure would show the struct's raw bytes.
void PrintTo(const faulty &f, std::ostream *os)
{
    *os << f.what;
}

// Passes when any one fault holds the expected piece. Others may stand beside it, as several of
// the small files also lack keys.
void expect_caught(checker check, const faulty &f)
{
    std::vector<std::string> faults = check_file(check, f.file, f.code_page);
    bool found = false;
    for (const std::string &fault : faults)
        found = found || fault.find(f.fault) != std::string::npos;
    EXPECT_TRUE(found) << f.what << ": expected '" << f.fault << "' among:" << joined(faults);
}

class faulty_catalog : public ::testing::TestWithParam<faulty> {};

TEST_P(faulty_catalog, is_caught)
{
    expect_caught(check_catalog, GetParam());
}

// Cases are named by their index, since their descriptions hold blanks and signs that a test name
// may not. The two width cases go one past the limit: 18 + 2 * 31 = 80 for the usage line, and
// "ZOLB: " with 74 letters, 6 + 74 = 80, for the error line.
INSTANTIATE_TEST_SUITE_P(check, faulty_catalog, ::testing::Values(
    faulty{"undecoded \\q", with_description("Zeichen \\q"), "850", "\\q, which stands for q alone"},
    faulty{"short hex escape", with_description("Zeichen \\x4"), "850", "two hexadecimal digits"},
    faulty{"hex group the decoder reads as three", with_description("Zeichen \\x0414"), "850",
           "the program decodes it to 'Zeichen A4'"},
    faulty{"short octal escape", with_description("Zeichen \\12"), "850", "three octal digits"},
    faulty{"8 is no octal digit", with_description("Zeichen \\181"), "850", "three octal digits"},
    faulty{"lone trailing backslash", with_description("Zeichen \\"), "850", "lone backslash"},
    faulty{"escape of NUL", with_description("Zei\\000chen"), "850", "ends the text"},
    faulty{"control character", with_description("Zeichen\\tweise"), "850", "control character"},
    faulty{"key with a blank", "# German, UTF-8\n0.0 :Übersetzt\n", "850",
           "key '0.0 '): a key the program does not use"},
    faulty{"unknown key", with_description("a") + "9.9:Neu\n", "850", "a key the program does not use"},
    faulty{"missing key", "# German, UTF-8\n0.0:Übersetzt Zeichen\n", "850", "key 2.0 is missing"},
    faulty{"repeated key", with_description("a") + "0.0:b\n", "850", "repeats a key"},
    faulty{"empty text", with_description(""), "850", "no text"},
    faulty{"no final newline", "# German, UTF-8\n0.0:a", "850", "no newline"},
    faulty{"no encoding comment", "0.0:a\n", "850", "is not '# Language, UTF-8'"},
    faulty{"encoding comment naming another code", "# German, CP850\n" + std::string(sound_rest),
           "850", "is not '# Language, UTF-8'"},
    faulty{"carriage returns", with_description("a\r"), "850", "carriage returns"},
    faulty{"usage line too wide",
           "# German, UTF-8\n2.0:" + repeated("d", 31) + "\n", "850", "80 characters wide"},
    faulty{"error line too wide, counted in characters", with_description(repeated("Ä", 74)),
           "850", "80 characters wide"}),
    [](const auto &info) { return "case_" + std::to_string(info.index); });

/* What the cases above break, whole: no fault. The widest lines allowed are
 * 79 characters, even where they take more bytes. */
const std::string sound_files[] = {
    with_description("Übersetzt Zeichen \\x41\\101\\\\"), with_description(repeated("Ä", 73)),
    "# German, UTF-8\n0.0:a\n0.1:b\n1.0:c\n1.1:d\n1.2:e\n1.3:f\n1.4:g\n2.0:" + repeated("d", 30) + "\n"};

// The counterpart of the faulty cases: a check that found fault with every file would pass those,
// but not this. In the first file "\x41\101\\" decodes to "AA\" both ways; in the second, 73
// two-byte letters after "ZOLB: " make 79 characters in 152 bytes.
TEST(faulty_catalog_control, sound_files_have_no_fault)
{
    for (const std::string &file : sound_files) {
        std::vector<std::string> faults = check_file(check_catalog, file, "850");
        EXPECT_TRUE(faults.empty()) << file << joined(faults);
    }
}

} // namespace
