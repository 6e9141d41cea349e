/* read_line with any continuation character, on any file, with a read error
 * or a failing heap call at a place the input chooses.
 *
 * Input: byte 0 is the continuation character; byte 1 chooses the fault (bit 7
 * set: the continuation is that byte minus 256, which no byte equals; bits 6-5:
 * 0 none, 1 a read error at the byte (bits 4-0) / 31 of the way through the
 * file, 2 heap call (bits 4-0) + 1 fails, 3 none); the rest is the file.
 *
 * Properties: the file's physical lines, re-joined by read_line's rules (a
 * newline after a non-empty physical line that ends in the continuation
 * character joins, that character removed; an unterminated last line counts
 * when it holds characters) are exactly the lines it gives back, NUL bytes
 * and all, each NUL-terminated; a read error gives the lines ended before it
 * and then none; a failing heap call gives a shorter run of the same lines and
 * then none; no line buffer is ever left on the heap. */
#include "catalog/line_reader.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"
#include "platform/test/test_platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using lines = std::vector<std::string>;

/* The lines of `file`; `last_counts`: whether an unterminated last line is one. */
lines joined_lines(const std::string &file, int continuation, bool last_counts)
{
    lines out;
    std::string line;
    size_t physical_start = 0;
    for (char c : file) {
        if (c != '\n') {
            line += c;
        } else if (line.size() > physical_start &&
                   static_cast<uint8_t>(line.back()) == continuation) {
            line.pop_back();
            physical_start = line.size();
        } else {
            out.push_back(line);
            line.clear();
            physical_start = 0;
        }
    }
    if (last_counts && !line.empty())
        out.push_back(line);
    return out;
}

/* Every line up to the first none. With `calls`, a heap call is to fail, and
 * *calls is set to the heap calls made until then; without, the none is the
 * end of the file or a read error, and a further call gives none again. */
lines read_all(int continuation, long *calls = nullptr)
{
    platform_file *file = platform_file_open("f");
    FUZZ_REQUIRE(file != nullptr);
    lines out;
    size_t length = 0;
    for (char *line; (line = read_line(file, continuation, &length)) != nullptr;) {
        FUZZ_REQUIRE(line[length] == '\0');
        out.emplace_back(line, length);
        platform_release(line);
    }
    if (calls != nullptr)
        *calls = test_heap_calls();
    else
        FUZZ_REQUIRE(read_line(file, continuation) == nullptr);
    platform_file_close(file);
    FUZZ_REQUIRE(test_live_blocks() == 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    int continuation = data[0] - ((data[1] & 0x80) ? 256 : 0);
    int fault = (data[1] >> 5) & 3;
    size_t where = data[1] & 31;
    const std::string file(reinterpret_cast<const char *>(data) + 2, size - 2);

    test_platform_reset();
    if (fault == 1) {
        size_t error_at = file.size() * where / 31;
        test_add_file("f", file, static_cast<long>(error_at));
        FUZZ_REQUIRE(read_all(continuation) ==
                     joined_lines(file.substr(0, error_at), continuation, false));
    } else if (fault == 2) {
        test_add_file("f", file);
        test_fail_heap_call(static_cast<long>(where) + 1);
        long failing = static_cast<long>(where) + 1, calls = 0;
        lines got = read_all(continuation, &calls);
        lines all = joined_lines(file, continuation, true);
        FUZZ_REQUIRE(got.size() <= all.size());
        FUZZ_REQUIRE(lines(all.begin(), all.begin() + static_cast<long>(got.size())) == got);
        // The reading stops at the failing call: a line is lost there, unless
        // it was the buffer that would have met the end of the file.
        FUZZ_REQUIRE(calls <= failing);
        FUZZ_REQUIRE(got.size() == all.size() || calls == failing);
    } else {
        test_add_file("f", file);
        FUZZ_REQUIRE(read_all(continuation) == joined_lines(file, continuation, true));
    }
    test_platform_reset();
    return 0;
}
