/* cmdline_split on any command line, NUL bytes included.
 *
 * The line and the text block sit in heap blocks of their exact sizes (the
 * text: the line's length plus one), so no byte is read or written past them.
 * Properties: the count does not depend on the room for pointers, and the
 * pointers given are the same whatever the room; each argument lies in the
 * text block, ends with a NUL, and starts after the NUL of the one before it,
 * so none is empty; and the
 * arguments, quoted again by the start-up rules and split once more, come back
 * unchanged. */
#include "platform/dos_family/cmdline.h"
#include "fuzz/fuzz_support.h"
#include "platform/test/test_platform.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using args = std::vector<std::string>;

struct split_result {
    size_t count;
    std::vector<size_t> offsets; /* of each argument pointed to, in the text */
    args arguments;
};

/* Splits `line`, pointing to at most `room` arguments. An argument may hold
 * NUL bytes, so its length is taken from where the next one starts; the last
 * one pointed to is taken up to its first NUL. */
split_result split(const std::string &line, size_t room)
{
    char *source = static_cast<char *>(std::malloc(line.size() + 1));
    std::memcpy(source, line.data(), line.size());
    char *text = static_cast<char *>(std::malloc(line.size() + 1));
    std::vector<char *> argv(room + 1, nullptr);
    split_result out;
    out.count = cmdline_split(source, line.size(), text, argv.data(), room);
    size_t pointed = out.count < room ? out.count : room;
    FUZZ_REQUIRE(argv[room] == nullptr); /* nothing written past the room */
    for (size_t i = 0; i < pointed; ++i) {
        FUZZ_REQUIRE(argv[i] >= text && argv[i] < text + line.size() + 1);
        if (i > 0)
            FUZZ_REQUIRE(argv[i] > argv[i - 1] + 1);
        size_t length = i + 1 < pointed ? static_cast<size_t>(argv[i + 1] - argv[i]) - 1
                                        : std::strlen(argv[i]);
        FUZZ_REQUIRE(argv[i][length] == '\0');
        out.offsets.push_back(static_cast<size_t>(argv[i] - text));
        out.arguments.emplace_back(argv[i], length);
    }
    std::free(text);
    std::free(source);
    return out;
}

/* An argument with blanks that ends in a backslash: quoted, it cannot be
 * closed, so it runs to the end of the line. */
bool must_stay_last(const std::string &a)
{
    return a.find_first_of(" \t") != std::string::npos && a.back() == '\\';
}

/* A command line that the start-up rules split into `arguments`: arguments
 * with blanks or tabs are quoted, quotes within are written \". A closing
 * quote after a backslash would be a literal quote, so an argument that ends
 * in one is left unclosed, which only the last argument can be. */
std::string quoted(const args &arguments)
{
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &a = arguments[i];
        if (i > 0)
            line += ' ';
        bool blanks = a.find_first_of(" \t") != std::string::npos;
        std::string body;
        for (char c : a)
            body += c == '"' ? std::string("\\\"") : std::string(1, c);
        if (!blanks) {
            line += body;
        } else if (must_stay_last(a)) {
            FUZZ_REQUIRE(i + 1 == arguments.size());
            line += "\"" + body;
        } else {
            line += "\"" + body + "\"";
        }
    }
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    test_platform_reset(); /* nothing carries over from the input before */
    const std::string line(reinterpret_cast<const char *>(data), size);
    size_t count = split(line, 0).count;
    split_result all = split(line, count);
    FUZZ_REQUIRE(all.count == count && all.arguments.size() == count);
    split_result some = split(line, count / 2);
    FUZZ_REQUIRE(some.count == count);
    FUZZ_REQUIRE(std::vector<size_t>(all.offsets.begin(),
                                     all.offsets.begin() + static_cast<long>(count / 2)) ==
                 some.offsets);

    // The last argument was taken up to its first NUL, and so is quoted again
    // (when that leaves it empty, there is nothing to quote). One more
    // argument after them all lets every one be measured whole, unless the
    // last must stay last: it then holds no NUL, and is measured to its end.
    args expected = all.arguments;
    if (!expected.empty() && expected.back().empty())
        expected.pop_back();
    if (expected.empty() || !must_stay_last(expected.back()))
        expected.push_back("z");
    FUZZ_REQUIRE(split(quoted(expected), expected.size()).arguments == expected);
    return 0;
}
