/*
 * Runs the character filter in-process against the test platform: `test_run_main` takes the whole
 * program through its arguments, and `copy_stream_with` runs the copy alone with a buffer of a
 * chosen size. A test first sets the input, environment, catalog files and failures, then runs,
 * then reads back the status, the two outputs and counters such as the number of reads. That state
 * outlives a run, so the fixture clears it around each test, and a test that runs more than once
 * clears it between runs. Expected bytes come from literal tables or from a byte-by-byte model of
 * the translation.
 */
#include "filter/copy.h"
#include "filter/parse_char.h"
#include "platform/platform.h"
#include "platform/test/test_platform.h"
#include "tests/expected_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The test platform keeps its state outside the fixture object, so both hooks reset it: the first
// gives a known start, the second leaves no variable, catalog file or armed failure to the next
// test in the process.
class filter : public ::testing::Test {
protected:
    void SetUp() override { test_platform_reset(); }
    void TearDown() override { test_platform_reset(); }
};

TEST_F(filter, wrong_argument_counts_show_the_usage_screen)
{
    // Two arguments are the one accepted count: none or one is too few, three is too many.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{}, "ZOLB: " + expected::not_enough_arguments + "\n"},
        {{"a"}, "ZOLB: " + expected::not_enough_arguments + "\n"},
        {{"a", "b", "c"}, "ZOLB: " + expected::too_many_arguments + "\n"},
    };
    for (const auto &c : cases) {
        test_platform_reset();
        // Input is waiting here, so zero reads below means the count is checked before the copy
        // starts.
        test_set_stdin("input");
        EXPECT_EQ(test_run_main(c.args), 1);
        EXPECT_EQ(test_stderr(), c.error + expected::usage_screen());
        EXPECT_EQ(test_stdout(), "");
        EXPECT_EQ(test_stdin_reads(), 0u) << "no input is read";
    }
}

TEST_F(filter, usage_screen_in_the_catalog_language)
{
    test_set_env("LANG", "de");
    test_set_env("NLSPATH", "N");
    // Three arguments pick message 1.1 for the error line; 0.0, 0.1 and 2.0 fill the usage screen.
    // The file name is the one the search makes from the NLSPATH entry N and LANG de.
    test_add_file("N\\zolb.de", "0.0:Übersetzt Zeichen\n0.1:Aufruf:\n1.1:Zu viele Argumente\n"
                                "2.0:Datei\n");
    EXPECT_EQ(test_run_main({"a", "b", "c"}), 1);
    EXPECT_EQ(test_stderr(), "ZOLB: Zu viele Argumente\n" +
                                 expected::usage_screen({"Übersetzt Zeichen", "Aufruf:", "Datei"}));
}

/* What the copy must give: the character-at-a-time rule. */
std::string translated_byte_by_byte(const std::string &input, int16_t match, int16_t replacement)
{
    std::string out;
    // The byte is taken as unsigned and compared as an int, so 200 matches 200 and not -56, and a
    // match of -1, 256 or 321 meets no byte. The replacement does lose its high bits: 321 is
    // 0x141, written as 0x41, 'A'.
    for (unsigned char c : input)
        out += static_cast<int>(c) == match ? static_cast<char>(replacement & 0xFF)
                                            : static_cast<char>(c);
    return out;
}

TEST_F(filter, block_boundaries_change_nothing)
{
    std::string all_bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            all_bytes += static_cast<char>(b);
    // The last three lie outside 0 to 255 and must leave the input unchanged. 321 would hit 'A'
    // and 256 would hit NUL if the match were cut to its low 8 bits as the replacement is.
    const int16_t matches[] = {0, 'a', 200, 255, -1, 256, 321};
    // The input is 768 bytes: 7 and 255 do not divide it, so the last block is a partial one, and
    // 4096 holds it whole.
    const size_t blocks[] = {1, 2, 3, 7, 64, 255, 4096};
    const size_t chunks[] = {0, 1, 5};
    for (int16_t match : matches)
        for (size_t block : blocks)
            for (size_t chunk : chunks) {
                test_platform_reset();
                test_set_stdin(all_bytes, chunk);
                std::vector<uint8_t> buffer(block);
                const char *reason = nullptr;
                EXPECT_EQ(copy_stream_with(buffer.data(), block, match, 321, &reason), COPY_DONE);
                EXPECT_EQ(test_stdout(), translated_byte_by_byte(all_bytes, match, 321))
                    << "match " << match << ", block " << block << ", chunk " << chunk;
            }
}

TEST_F(filter, copies_through_the_entry)
{
    // Several rows pin how an argument becomes a number. `\300` is decimal: it matches neither
    // 0xC0, its octal reading, nor ',', which is 300 & 0xFF = 44. As a replacement, `\321` keeps
    // its low 8 bits and writes 'A'. `^?` matches neither 0xFF nor 0x7F, yet writes 0xFF as a
    // replacement. `\x41` is no hex form: it matches NUL. Strings that hold a NUL give their
    // length, or they would end at it.
    const struct {
        std::vector<std::string> args;
        std::string input, output;
    } cases[] = {
        {{"\\t", "_"}, "a\tb\t\n", "a_b_\n"},
        {{"ab", "cd"}, "abc", "cbc"},
        {{"^", "x"}, "^a^", "xax"},
        {{"\\", "/"}, "C:\\DOS\\", "C:/DOS/"},
        {{"\\x41", "y"}, std::string("a\0b", 3), "ayb"},
        {{"^?", "x"}, "\xff\x7f", "\xff\x7f"},
        {{"\\300", "x"}, "\xc0,", "\xc0,"},
        {{"a", "^?"}, "banana", "b\xffn\xffn\xff"},
        {{"a", "\\321"}, "banana", "bAnAnA"},
        // An argument is one byte: the first byte of a UTF-8 'é' alone is matched.
        {{"\xc3\xa9", "e"}, "caf\xc3\xa9", "cafe\xa9"},
        {{"\\n", "\\0"}, "a\nb\n", std::string("a\0b\0", 4)},
        {{"a", "b"}, "", ""},
    };
    for (const auto &c : cases) {
        test_platform_reset();
        test_set_stdin(c.input);
        EXPECT_EQ(test_run_main(c.args), 0);
        EXPECT_EQ(test_stdout(), c.output) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(test_stderr(), "");
    }
}

TEST_F(filter, input_and_output_failures_are_reported)
{
    // The input comes a byte at a time and then fails, so three translated bytes are already out
    // when the error is met.
    test_set_stdin("abc", 1, true);
    EXPECT_EQ(test_run_main({"a", "b"}), 1);
    EXPECT_EQ(test_stdout(), "bbc") << "what was read before the error is written";
    EXPECT_EQ(test_stderr(), "ZOLB: Read error: test: broken input\n");

    test_platform_reset();
    test_set_stdin("abcdef");
    test_fail_stdout_after(2, PLATFORM_IO_FAILED);
    EXPECT_EQ(test_run_main({"a", "b"}), 1);
    EXPECT_EQ(test_stderr(), "ZOLB: Write error: test: full\n");

    // A reader that has gone ends the copy quietly.
    test_platform_reset();
    test_set_stdin("abcdef");
    test_fail_stdout_after(2, PLATFORM_IO_PEER_GONE);
    // Only the message is left out: the status is still 1, as for any other write error.
    EXPECT_EQ(test_run_main({"a", "b"}), 1);
    EXPECT_EQ(test_stderr(), "");

    // The texts come from the catalog.
    test_platform_reset();
    test_set_env("LANG", "de");
    test_set_env("NLSPATH", "N");
    test_add_file("N\\zolb.de", "1.2:Lesefehler\n1.3:Schreibfehler\n");
    test_set_stdin("abc");
    // The catalog supplies just the words before the colon; the reason after it, "test: full",
    // comes from the platform.
    test_fail_stdout_after(0, PLATFORM_IO_FAILED);
    EXPECT_EQ(test_run_main({"a", "b"}), 1);
    EXPECT_EQ(test_stderr(), "ZOLB: Schreibfehler: test: full\n");
    EXPECT_STREQ(test_reasons_language(), "de") << "the system's reason is asked for in the catalog's language";
}

TEST_F(filter, the_reasons_follow_only_a_loaded_catalog)
{
    // A LANG value alone is not enough: with "fr" the catalog present is the German one, which the
    // search does not try, so the reasons keep their language. "de_AT" is passed on whole, not cut
    // to "de".
    const struct {
        const char *lang, *file; /* none: unset, no file */
        const char *reasons;     /* what platform_reasons_in_language is given; none: not called */
    } cases[] = {
        {"de", "N\\zolb.de", "de"},
        {"de_AT", "N\\de_AT\\zolb", "de_AT"},
        {"de", nullptr, nullptr},
        {"fr", "N\\zolb.de", nullptr},
        {nullptr, "N\\zolb.de", nullptr},
    };
    for (const auto &c : cases) {
        test_platform_reset();
        test_set_env("LANG", c.lang);
        test_set_env("NLSPATH", "N");
        if (c.file != nullptr)
            test_add_file(c.file, "1.3:Schreibfehler\n");
        test_set_stdin("abc");
        // The very first write fails, so every case reaches the point where a reason is shown.
        test_fail_stdout_after(0, PLATFORM_IO_FAILED);
        EXPECT_EQ(test_run_main({"a", "b"}), 1);
        const char *named = test_reasons_language();
        std::string shown = std::string("LANG=") + (c.lang ? c.lang : "(unset)") + " file " + (c.file ? c.file : "none");
        if (c.reasons == nullptr)
            EXPECT_EQ(named, nullptr) << shown << ": " << (named != nullptr ? named : "");
        else
            EXPECT_STREQ(named, c.reasons) << shown;
    }
}

TEST_F(filter, a_file_that_is_its_own_output_is_neither_read_nor_written)
{
    test_set_input_is_output(true);
    test_set_stdin("abc");
    EXPECT_EQ(test_run_main({"a", "b"}), 1);
    // The error line stands alone: unlike a wrong argument count, this refusal shows no usage
    // screen.
    EXPECT_EQ(test_stderr(), "ZOLB: " + expected::input_is_output + "\n");
    EXPECT_EQ(test_stdout(), "");
    EXPECT_EQ(test_stdin_reads(), 0u);

    // In the catalog's language.
    test_platform_reset();
    test_set_input_is_output(true);
    test_set_env("LANG", "de");
    test_set_env("NLSPATH", "N");
    test_add_file("N\\zolb.de", "1.4:Eingabedatei ist Ausgabedatei\n");
    EXPECT_EQ(test_run_main({"a", "b"}), 1);
    EXPECT_EQ(test_stderr(), "ZOLB: Eingabedatei ist Ausgabedatei\n");

    // A wrong call is told as such; the streams are not looked at.
    test_platform_reset();
    test_set_input_is_output(true);
    EXPECT_EQ(test_run_main({"a"}), 1);
    EXPECT_EQ(test_stderr(), "ZOLB: " + expected::not_enough_arguments + "\n" +
                                 expected::usage_screen());
    // The argument count is checked first, so the platform is never asked to compare the streams.
    EXPECT_EQ(test_input_is_output_calls(), 0u);

    // Two different files: the copy runs, after one question.
    test_platform_reset();
    test_set_stdin("abc");
    EXPECT_EQ(test_run_main({"a", "b"}), 0);
    EXPECT_EQ(test_stdout(), "bbc");
    EXPECT_EQ(test_input_is_output_calls(), 1u);
}

TEST_F(filter, output_is_written_before_more_input_is_read)
{
    // With input arriving a byte at a time, each byte is written at once.
    test_set_stdin("xyz", 1);
    std::vector<uint8_t> buffer(4096);
    const char *reason = nullptr;
    ASSERT_EQ(copy_stream_with(buffer.data(), buffer.size(), 'y', 'Y', &reason), COPY_DONE);
    EXPECT_EQ(test_stdout(), "xYz");
    // Three reads bring one byte each, and the fourth finds the end of the input.
    EXPECT_EQ(test_stdin_reads(), 4u);
}

/* The streams hear what the copy translates once, before its first read
 * (Windows plays a translation in place through with it); the low 8 bits of
 * the replacement, and no translation for a match outside 0 to 255. */
TEST_F(filter, the_copy_says_what_it_translates_before_its_first_read)
{
    // 0x17A is announced as 0x7A. For 300 the flag is false although the match field still carries
    // 300 & 0xFF = 44, so a listener must look at the flag before the match.
    const struct {
        int16_t match, replacement;
        test_copy_translation said;
    } cases[] = {
        {'a', '\n', {true, 'a', '\n', 0}},
        {'\n', 0x17A, {true, '\n', 0x7A, 0}},
        {300, 'x', {false, 300 & 0xFF, 'x', 0}},
    };
    for (const auto &c : cases) {
        test_platform_reset();
        // One byte a read makes the copy loop several times, so a single announcement below shows
        // it is not repeated for each block.
        test_set_stdin("a\nb", 1);
        std::vector<uint8_t> buffer(16);
        const char *reason = nullptr;
        ASSERT_EQ(copy_stream_with(buffer.data(), buffer.size(), c.match, c.replacement, &reason),
                  COPY_DONE);
        // An assertion that stops the test, because the next line indexes the first element.
        ASSERT_EQ(test_copy_translations().size(), 1u) << c.match;
        const test_copy_translation &said = test_copy_translations()[0];
        EXPECT_EQ(said.translating, c.said.translating) << c.match;
        EXPECT_EQ(said.match, c.said.match) << c.match;
        EXPECT_EQ(said.replacement, c.said.replacement) << c.match;
        EXPECT_EQ(said.reads_before, 0u) << c.match;
    }
}

} // namespace
