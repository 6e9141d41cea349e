/* The C library's message files as the program reads them itself: the
 * folders tried for a locale name, in gettext's order; the charset the
 * header names; either byte order; and files crafted or cut, which give no
 * text. The files are made here, in a folder of the test's own. */
#include "platform/posix/libc_messages.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const char ENGLISH[] = "No space left on device";

std::string header(const std::string &charset)
{
    return "Content-Type: text/plain; charset=" + charset + "\n";
}

/* A GNU message file of the pairs (sorted by their original, the header's
 * "" first), in little-endian words or, `swapped`, big-endian. */
std::string message_file(const std::vector<std::pair<std::string, std::string>> &pairs, bool swapped = false)
{
    std::string out;
    auto word = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(swapped ? value >> (24 - 8 * i) : value >> (8 * i));
    };
    uint32_t count = static_cast<uint32_t>(pairs.size());
    uint32_t originals = 28, translations = originals + 8 * count;
    uint32_t strings = translations + 8 * count;
    word(0x950412de);
    word(0);
    word(count);
    word(originals);
    word(translations);
    word(0);
    word(0);
    std::string text;
    std::vector<uint32_t> at_original, at_translation;
    for (const auto &p : pairs) {
        at_original.push_back(strings + static_cast<uint32_t>(text.size()));
        text += p.first + '\0';
    }
    for (const auto &p : pairs) {
        at_translation.push_back(strings + static_cast<uint32_t>(text.size()));
        text += p.second + '\0';
    }
    for (uint32_t i = 0; i < count; ++i) {
        word(static_cast<uint32_t>(pairs[i].first.size()));
        word(at_original[i]);
    }
    for (uint32_t i = 0; i < count; ++i) {
        word(static_cast<uint32_t>(pairs[i].second.size()));
        word(at_translation[i]);
    }
    return out + text;
}

std::string german_file(const std::string &text = "Kein Platz", const std::string &charset = "UTF-8")
{
    return message_file({{"", header(charset)}, {"Is a directory", "Ist ein Verzeichnis"}, {ENGLISH, text}});
}

class libc_messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zolb-libc-messages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0); }

    void put(const std::string &folder, const std::string &bytes)
    {
        std::string dir = root + "/" + folder;
        ASSERT_EQ(system(("mkdir -p '" + dir + "/LC_MESSAGES'").c_str()), 0);
        std::ofstream(dir + "/LC_MESSAGES/libc.mo", std::ios::binary) << bytes;
    }
    std::string found(const char *name, const char *english = ENGLISH)
    {
        const char *text = libc_messages_translation(root.c_str(), name, english);
        return text != nullptr ? text : "(none)";
    }

    std::string root;
};

TEST_F(libc_messages, the_text_comes_from_a_utf8_or_ascii_file_only)
{
    const struct {
        const char *charset;
        const char *answer;
    } cases[] = {
        {"UTF-8", "Kein Platz"}, {"utf-8", "Kein Platz"}, {"UTF8", "Kein Platz"},
        {"US-ASCII", "Kein Platz"}, {"ASCII", "Kein Platz"}, {"ANSI_X3.4-1968", "Kein Platz"},
        {"ISO-8859-1", "(none)"}, {"ISO-8859-15", "(none)"}, {"UTF-16", "(none)"}, {"UTF-8X", "(none)"},
        {"BIG5", "(none)"}, {"KOI8R", "(none)"}, /* as long as UTF8 and ASCII */
        {"UTF-7", "(none)"}, /* UTF-8's but for its last letter */
    };
    for (const auto &c : cases) {
        put("de", german_file("Kein Platz", c.charset));
        EXPECT_EQ(found("de"), c.answer) << "charset=" << c.charset;
    }
    put("de", message_file({{"", "Project-Id-Version: x\n"}, {ENGLISH, "Kein Platz"}}));
    EXPECT_EQ(found("de"), "(none)") << "a header that names no charset";
    put("de", german_file());
    EXPECT_EQ(found("de", "Not a text of the file"), "(none)");
    EXPECT_EQ(found("de", "Is a directory"), "Ist ein Verzeichnis");
    put("de", message_file({{"", header("UTF-8")}, {ENGLISH, "Kein Platz"}}, true));
    EXPECT_EQ(found("de"), "Kein Platz") << "big-endian words";
}

TEST_F(libc_messages, the_folders_are_tried_in_gettexts_order)
{
    put("de", german_file("de"));
    put("de_AT", german_file("de_AT"));
    put("de_DE.utf8", german_file("de_DE.utf8"));
    put("de_DE@euro", german_file("de_DE@euro"));
    put("de_DE.iso885910", german_file("de_DE.iso885910"));
    put("pt_BR", german_file("pt_BR, Latin-1", "ISO-8859-1"));
    put("pt", german_file("pt"));
    const struct {
        const char *name, *answer;
    } cases[] = {
        {"de", "de"},
        {"de_AT", "de_AT"},
        {"de_CH", "de"},
        {"de_AT.UTF-8", "de_AT"},
        {"de_DE.UTF-8", "de_DE.utf8"},
        {"de_DE@euro", "de_DE@euro"},
        {"de_DE.UTF-8@euro", "de_DE@euro"},
        {"de_AT@euro", "de_AT"}, /* the modifier is left out before the territory */
        {"de_DE.8859-10", "de_DE.iso885910"}, /* a codeset of digits alone: "iso" before it */
        {"de.UTF-8", "de"},
        {"pt_BR", "pt"}, /* a file that is not UTF-8 is passed over */
        {"fr", "(none)"},
        {"_AT", "(none)"},
        {".UTF-8", "(none)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(c.name), c.answer) << c.name;
}

TEST_F(libc_messages, a_crafted_or_cut_file_gives_no_text)
{
    std::string good = german_file();
    auto with_word = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    const uint32_t translations = 28 + 8 * 3;
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"the header cut", good.substr(0, 19)},
        {"cut before the texts end", good.substr(0, good.size() - 3)},
        {"no magic number", with_word(0, 0x12345678)},
        {"a major revision not read", with_word(4, 0x20000)},
        {"a count past the file", with_word(8, 0x40000000)},
        {"the originals' table past the file", with_word(12, 0xfffffff0)},
        {"the translations' table past the file", with_word(16, static_cast<uint32_t>(good.size()) - 8)},
        {"a translation's offset past the file", with_word(translations + 2 * 8 + 4, 0xffffff00)},
        {"a translation's length past the file", with_word(translations + 2 * 8, 0xffffff00)},
        {"a translation not ended by NUL", with_word(translations + 2 * 8, 3)},
    };
    for (const auto &c : cases) {
        put("de", c.bytes);
        EXPECT_EQ(found("de"), "(none)") << c.what;
    }
    /* The translations' table moved to the file's end, its first entry (the
     * header's) in the file and the rest past it. */
    std::string table_past_end = good + good.substr(translations, 8);
    for (int i = 0; i < 4; ++i)
        table_past_end[16 + i] = static_cast<char>((table_past_end.size() - 8) >> (8 * i));
    put("de", table_past_end);
    EXPECT_EQ(found("de"), "(none)") << "the translations' table runs past the file's end";
    /* A table that ends where the file does is whole: the text. */
    for (size_t word : {12, 16}) {
        size_t table = word == 12 ? 28 : translations;
        std::string at_end = good + good.substr(table, 3 * 8);
        for (int i = 0; i < 4; ++i)
            at_end[word + i] = static_cast<char>(good.size() >> (8 * i));
        put("de", at_end);
        EXPECT_EQ(found("de"), "Kein Platz") << (word == 12 ? "originals" : "translations")
                                             << " last in the file";
    }
    /* Larger than any message file of the C library: not read at all. */
    put("de", good);
    ASSERT_EQ(truncate((root + "/de/LC_MESSAGES/libc.mo").c_str(), 5 * 1024 * 1024), 0);
    EXPECT_EQ(found("de"), "(none)") << "a file of 5 MiB";
}

/* A file whose reads end before its size (sysfs gives 4,096 and holds a few
 * bytes; a file cut while it is read, or a read error, ends the same way):
 * no text, and its block released once. */
TEST_F(libc_messages, a_file_that_ends_before_its_size_gives_no_text)
{
    const char *short_file = "/sys/devices/system/cpu/online";
    struct stat info;
    if (stat(short_file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 64)
        GTEST_SKIP() << short_file << " is not here, a regular file whose size passes what it holds";
    put("de", "");
    std::string path = root + "/de/LC_MESSAGES/libc.mo";
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink(short_file, path.c_str()), 0);
    EXPECT_EQ(found("de"), "(none)");
}

} // namespace
