/* zolb.exe on pipes and on handles it cannot use: the reader of its output
 * going away, output that must not wait for the end of the input, a Ctrl-Z
 * that ends a pipe still open, and the read and write errors with the system's
 * reason. */
#include "tests/win32/spawn.h"
#include "tests/support/repeated.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(win32_streams, a_reader_that_goes_away_ends_the_copy_quietly)
{
    std::string input_path;
    HANDLE input = temp_file(std::string(8 << 20, 'a'), GENERIC_READ, &input_path);
    pipe_ends output = make_pipe(false);
    error_file errors;
    HANDLE zolb = spawn_zolb("a b", input, output.write, errors.handle);
    ASSERT_NE(zolb, nullptr);
    CloseHandle(input);
    CloseHandle(output.write);
    EXPECT_EQ(read_pipe(output.read, 10), std::string(10, 'b'));
    CloseHandle(output.read);
    EXPECT_EQ(wait_status(zolb), 1);
    EXPECT_EQ(errors.take(), "");
    take_file_bytes(input_path);
}

/* zolb.exe "a b" between two pipes of the test's, which holds their other
 * ends (input.write, output.read): the child's ends are closed here. */
struct piped_zolb {
    pipe_ends input = make_pipe(true);
    pipe_ends output = make_pipe(false);
    error_file errors;
    HANDLE process = spawn_zolb("a b", input.read, output.write, errors.handle);
    piped_zolb()
    {
        CloseHandle(input.read);
        CloseHandle(output.write);
    }
};

TEST(win32_streams, output_does_not_wait_for_the_end_of_the_input)
{
    piped_zolb zolb;
    ASSERT_NE(zolb.process, nullptr);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(zolb.input.write, "xa\n", 3, &written, nullptr));
    EXPECT_EQ(read_pipe(zolb.output.read, 4), "xb\r\n");
    ASSERT_TRUE(WriteFile(zolb.input.write, "a\r\n", 3, &written, nullptr));
    EXPECT_EQ(read_pipe(zolb.output.read, 3), "b\r\n");
    CloseHandle(zolb.input.write); /* the end of the data */
    EXPECT_EQ(wait_status(zolb.process), 0);
    EXPECT_EQ(read_pipe(zolb.output.read, 1), "");
    CloseHandle(zolb.output.read);
    EXPECT_EQ(zolb.errors.take(), "");
}

TEST(win32_streams, a_ctrl_z_ends_the_input_while_the_pipe_stays_open)
{
    piped_zolb zolb;
    ASSERT_NE(zolb.process, nullptr);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(zolb.input.write, "aa\x1a" "aa", 5, &written, nullptr));
    EXPECT_EQ(wait_status(zolb.process), 0);
    EXPECT_EQ(read_pipe(zolb.output.read, 3), "bb");
    CloseHandle(zolb.input.write);
    CloseHandle(zolb.output.read);
    EXPECT_EQ(zolb.errors.take(), "");
}

TEST(win32_streams, a_closed_input_is_a_read_error_with_the_system_reason)
{
    pipe_ends output = make_pipe(false);
    error_file errors;
    HANDLE zolb = spawn_zolb("a b", nullptr, output.write, errors.handle);
    ASSERT_NE(zolb, nullptr);
    CloseHandle(output.write);
    EXPECT_EQ(wait_status(zolb), 1);
    EXPECT_EQ(errors.take(), "ZOLB: Read error: " + system_reason(ERROR_INVALID_HANDLE) + "\r\n");
    CloseHandle(output.read);
}

TEST(win32_streams, output_that_cannot_be_written_is_a_write_error_with_the_system_reason)
{
    const struct {
        const char *name;
        bool closed; /* else a file opened for reading only */
        DWORD error;
    } cases[] = {
        {"closed", true, ERROR_INVALID_HANDLE},
        {"read-only", false, ERROR_ACCESS_DENIED},
    };
    for (const auto &c : cases) {
        std::string input_path, output_path;
        HANDLE input = temp_file("abc", GENERIC_READ, &input_path);
        HANDLE output = c.closed ? nullptr : temp_file("", GENERIC_READ, &output_path);
        error_file errors;
        HANDLE zolb = spawn_zolb("a b", input, output, errors.handle);
        ASSERT_NE(zolb, nullptr) << c.name;
        EXPECT_EQ(wait_status(zolb), 1) << c.name;
        EXPECT_EQ(errors.take(), "ZOLB: Write error: " + system_reason(c.error) + "\r\n") << c.name;
        CloseHandle(input);
        take_file_bytes(input_path);
        if (output != nullptr) {
            CloseHandle(output);
            EXPECT_EQ(take_file_bytes(output_path), "") << c.name;
        }
    }
}

/* One more handle of the file at `path`, at its start, for the child. */
HANDLE open_again(const std::string &path, DWORD access)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

/* In place (standard output a second handle of the input's file, at its
 * start), LF -> x makes the translation of CR LF lines shorter than the file,
 * which is cut where the output ends once the input has ended. Not so when:
 * - the cut fails, for a view of the file is mapped (a mapped file cannot be
 *   shortened): a write error, and the file keeps its last bytes after the
 *   translation;
 * - a read fails (here the first: standard input may not read): what was not
 *   read is still in the file, which is not cut. */
TEST(win32_streams, in_place_a_fault_at_the_end)
{
    const std::string lines = repeated("ab\r\n", 1000);
    const struct {
        const char *name;
        DWORD input_access;
        bool mapped;
        std::string error;
        std::string file_after;
    } cases[] = {
        {"a cut that fails", GENERIC_READ, true,
         "ZOLB: Write error: " + system_reason(ERROR_USER_MAPPED_FILE) + "\r\n",
         repeated("abx", 1000) + repeated("ab\r\n", 250)},
        {"a read error", FILE_READ_ATTRIBUTES | FILE_WRITE_DATA, false,
         "ZOLB: Read error: " + system_reason(ERROR_ACCESS_DENIED) + "\r\n", lines},
    };
    for (const auto &c : cases) {
        std::string path;
        HANDLE input = temp_file(lines, c.input_access, &path);
        HANDLE output = open_again(path, GENERIC_READ | GENERIC_WRITE);
        HANDLE mapping = nullptr;
        const void *view = nullptr;
        if (c.mapped) {
            mapping = CreateFileMappingA(input, nullptr, PAGE_READONLY, 0, 0, nullptr);
            ASSERT_NE(mapping, nullptr) << c.name;
            view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
            ASSERT_NE(view, nullptr) << c.name;
        }
        error_file errors;
        HANDLE zolb = spawn_zolb("\\n x", input, output, errors.handle);
        ASSERT_NE(zolb, nullptr) << c.name;
        EXPECT_EQ(wait_status(zolb), 1) << c.name;
        EXPECT_EQ(errors.take(), c.error) << c.name;
        if (c.mapped) {
            UnmapViewOfFile(view);
            CloseHandle(mapping);
        }
        CloseHandle(input);
        CloseHandle(output);
        EXPECT_EQ(take_file_bytes(path), c.file_after) << c.name;
    }
}

bool move_to(HANDLE handle, LONGLONG position)
{
    LARGE_INTEGER to;
    to.QuadPart = position;
    return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) != 0;
}

/* Where a file's bytes first differ from those expected (std::string::npos
 * when they do not): too many to show. */
size_t first_difference(const std::string &bytes, const std::string &expected)
{
    size_t i = 0;
    while (i < bytes.size() && i < expected.size() && bytes[i] == expected[i])
        ++i;
    return i == bytes.size() && i == expected.size() ? std::string::npos : i;
}

const std::string overwrite_refused =
    "ZOLB: Write error: the output would overwrite input not yet read\r\n";
const size_t copy_block = 64 * 1024;

/* Two opens of one file at positions their caller chose (a Windows parent's,
 * or `(set /p x= & zolb a b) < f 1<> f`): the input at 10, the output at 0
 * or 5. The pass plays the copy through from where each stood: from the
 * input's start, not the file's (ten bare LFs before it would grow past the
 * input at once), and with the output's room, not the input's (five bytes,
 * into which eight bare LFs after two blocks of CR LF lines do not fit: the
 * copy would write the two blocks, then stop). */
TEST(win32_streams, in_place_from_the_positions_the_caller_left)
{
    const size_t two_blocks = 2 * copy_block / 4; /* lines of 4 bytes */
    const struct {
        const char *name;
        LONGLONG output_at;
        std::string file;
        long status;
        std::string error;
        std::string file_after;
    } cases[] = {
        {"bare LFs before the input", 0, std::string(10, '\n') + repeated("ab\r\n", 20000), 0, "",
         repeated("_b\r\n", 20000)},
        {"output at 5: five LFs fit", 5, "0123456789" + repeated("ab\r\n", two_blocks) +
         repeated("ab\n", 5), 0, "", "01234" + repeated("_b\r\n", two_blocks + 5)},
        {"output at 5: eight LFs do not", 5, "0123456789" + repeated("ab\r\n", two_blocks) +
         repeated("ab\n", 8), 1, overwrite_refused,
         "0123456789" + repeated("ab\r\n", two_blocks) + repeated("ab\n", 8)},
    };
    for (const auto &c : cases) {
        std::string path;
        HANDLE input = temp_file(c.file, GENERIC_READ, &path);
        HANDLE output = open_again(path, GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(move_to(input, 10) && move_to(output, c.output_at)) << c.name;
        error_file errors;
        HANDLE zolb = spawn_zolb("a _", input, output, errors.handle);
        ASSERT_NE(zolb, nullptr) << c.name;
        EXPECT_EQ(wait_status(zolb), c.status) << c.name;
        EXPECT_EQ(errors.take(), c.error) << c.name;
        CloseHandle(input);
        CloseHandle(output);
        EXPECT_EQ(first_difference(take_file_bytes(path), c.file_after), std::string::npos)
            << c.name;
    }
}

/* In place, a byte range that another process holds locked past the copy's
 * first block: the copy's first read succeeds and the pass's read of the
 * second block fails. Not known whether the copy fits, so nothing is
 * written: a write error with the system's reason. Wine keeps the lock (a
 * second LockFileEx of the range fails) but reads a locked range as any
 * other, so there the test skips; tests/unit/in_place_pass_test.cpp fails
 * the pass's read on every host. */
TEST(win32_streams, in_place_a_range_locked_by_another_process)
{
    const std::string lines = repeated("ab\r\n", 3 * copy_block / 4);
    std::string path;
    HANDLE input = temp_file(lines, GENERIC_READ, &path);
    HANDLE output = open_again(path, GENERIC_READ | GENERIC_WRITE);
    HANDLE locker = open_again(path, GENERIC_READ | GENERIC_WRITE);
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(copy_block + copy_block / 2);
    ASSERT_TRUE(LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));

    char byte;
    DWORD got = 0;
    bool lock_stops_reads = !(move_to(input, at.Offset) &&
                              ReadFile(input, &byte, 1, &got, nullptr) && got == 1);
    if (lock_stops_reads) {
        ASSERT_TRUE(move_to(input, 0));
        error_file errors;
        HANDLE zolb = spawn_zolb("a _", input, output, errors.handle);
        ASSERT_NE(zolb, nullptr);
        EXPECT_EQ(wait_status(zolb), 1);
        EXPECT_EQ(errors.take(), "ZOLB: Write error: " + system_reason(ERROR_LOCK_VIOLATION) + "\r\n");
    }
    UnlockFileEx(locker, 0, 1, 0, &at);
    CloseHandle(locker);
    CloseHandle(input);
    CloseHandle(output);
    EXPECT_EQ(first_difference(take_file_bytes(path), lines), std::string::npos);
    if (!lock_stops_reads)
        GTEST_SKIP() << "ReadFile reads a range another handle holds locked (Wine)";
}

} // namespace
