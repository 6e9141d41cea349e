/* Whether standard input and standard output are one file that the copy would
 * read its own output from, and what the copy's writes must then look out for.
 *
 * Two handles duplicated from one (or one handle for both streams) share a
 * file object and so one position; two opens of the file have a position
 * each. To tell the two apart, the input's position is moved by one and the
 * output's read back; the input's is put back at once, before anything is
 * read. A handle opened to append only (FILE_APPEND_DATA without
 * FILE_WRITE_DATA) writes at the end whatever its position.
 *
 * A translation in place (two opens at one position) keeps the output behind
 * the input only while it is no longer than what was read, and the text mode
 * writes each LF as CR LF: a file of bare LFs would grow into the bytes not
 * yet read, and on for ever. So before its first write such a copy is played
 * through over the whole file (in_place_pass.h), and refused when any write
 * would overtake the input: refused halfway, the file would be left half
 * translated. Each write is still checked against the input's position, for
 * a file that another program changes after the pass. And the text mode
 * drops CRs and ends at a Ctrl-Z, so the translation can be shorter than the
 * file: once the input has ended, the file is cut where the output ends.
 *
 * Wine's handles for a Unix shell's redirections do not show a `>>`: their
 * access is that of any output, and `< f >> f` looks like `< f 1<> f` until
 * a write lands at the end of the file; nor can Wine cut the file through
 * them (SetEndOfFile fails with error 6). Where the handles' identity needed
 * more than GetFileInformationByHandle, as for those, one file for both
 * streams with input left to read is not written over at all.
 */
#include "platform/win32/same_file.h"

#include "platform/win32/file_identity.h"
#include "platform/win32/in_place_pass.h"
#include "platform/win32/system_error.h"
#include "platform/platform.h"

#include <windows.h>
#include <winternl.h>

/* Where the handle stands, or -1. */
static LONGLONG position_of(HANDLE handle)
{
    LARGE_INTEGER none = {}, at = {};
    if (!SetFilePointerEx(handle, none, &at, FILE_CURRENT))
        return -1;
    return at.QuadPart;
}

static bool moves_to(HANDLE handle, LONGLONG position)
{
    LARGE_INTEGER to;
    to.QuadPart = position;
    return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) != 0;
}

/* Whether writes through the handle go to the end of the file. When the system
 * does not say, no. */
static bool appends_only(HANDLE handle)
{
    IO_STATUS_BLOCK status;
    FILE_ACCESS_INFORMATION access;
    if (NtQueryInformationFile(handle, &status, &access, sizeof access, FileAccessInformation) != 0)
        return false;
    return (access.AccessFlags & FILE_APPEND_DATA) != 0 &&
           (access.AccessFlags & FILE_WRITE_DATA) == 0;
}

/* Whether the two handles, at one position, share it. */
static bool one_position_for_both(HANDLE input, HANDLE output, LONGLONG position)
{
    if (input == output)
        return true;
    if (!moves_to(input, position + 1))
        return false;
    LONGLONG output_position = position_of(output);
    moves_to(input, position);
    return output_position == position + 1;
}

/* 1 when standard input and output are one file, 0 when not, -1 before it
 * was asked; the file in `shared_file`. */
static int one_file_for_both = -1;
static win32_disk_file shared_file;

static bool one_file(HANDLE input, HANDLE output)
{
    if (one_file_for_both < 0)
        one_file_for_both = win32_one_disk_file(input, output, &shared_file) ? 1 : 0;
    return one_file_for_both == 1;
}

/* The output writes over the input's file, at or behind the input; where
 * the two stood before the copy. */
static bool overwriting_input = false;
static LONGLONG input_start = 0, output_start = 0;

bool platform_input_is_output(void)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!one_file(input, output))
        return false;
    LONGLONG input_position = position_of(input);
    if (input_position < 0 || input_position >= shared_file.size)
        return false; /* nothing left to read: nothing written is read back */

    if (!shared_file.full_answer || appends_only(output))
        return true;
    LONGLONG output_position = position_of(output);
    if (output_position < 0)
        return false;
    if (output_position > input_position ||
        (output_position == input_position && one_position_for_both(input, output, input_position)))
        return true;
    overwriting_input = true;
    input_start = input_position;
    output_start = output_position;
    return false;
}

bool win32_write_would_overrun_input(size_t size)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!one_file(input, output))
        return false;
    LONGLONG read_up_to = position_of(input);
    LONGLONG write_at = position_of(output);
    return read_up_to < 0 || write_at < 0 ||
           in_place_write_overtakes(static_cast<uint64_t>(write_at), size,
                                    static_cast<uint64_t>(read_up_to));
}

bool win32_output_overwrites_input(void)
{
    return overwriting_input;
}

/* Reads the file from where the copy began, as the copy reads it, and puts
 * the input back where it stands. */
static bool play_through(HANDLE input, const in_place_translation &translation, size_t request,
                         uint8_t *scratch, bool *fits, DWORD *error)
{
    LONGLONG now = position_of(input);
    if (now < 0 || !moves_to(input, input_start)) {
        *error = GetLastError();
        return false;
    }
    in_place_pass pass;
    in_place_pass_start(&pass, static_cast<uint64_t>(input_start),
                        static_cast<uint64_t>(output_start));
    *fits = true;
    while (*fits && !pass.text.ended) {
        DWORD got = 0;
        if (!ReadFile(input, scratch, static_cast<DWORD>(request), &got, nullptr)) {
            *error = GetLastError();
            moves_to(input, now);
            return false;
        }
        if (got == 0)
            break;
        *fits = in_place_pass_block(&pass, scratch, got, &translation);
    }
    if (!moves_to(input, now)) {
        *error = GetLastError();
        return false;
    }
    return true;
}

bool win32_in_place_fits(const in_place_translation &translation, size_t request,
                         uint8_t *scratch, const char **reason)
{
    if (!overwriting_input)
        return true;
    bool fits = false;
    DWORD error = 0;
    if (!play_through(GetStdHandle(STD_INPUT_HANDLE), translation, request, scratch, &fits,
                      &error)) {
        *reason = system_error_text(error);
        return false;
    }
    if (!fits)
        *reason = "the output would overwrite input not yet read";
    return fits;
}
