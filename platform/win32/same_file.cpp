/* Whether standard input and standard output are one file that the copy would
 * read its own output from, and what the copy's writes must then look out for.
 *
 * Two handles duplicated from one (or one handle for both streams) share a
 * file object and so one position; two opens of the file have a position
 * each. To tell the two apart, the input's position is moved by one and the
 * output's read back; the input's is put back at once, before anything is
 * read. A handle opened to append only (FILE_APPEND_DATA without
 * FILE_WRITE_DATA) writes at the end whatever its position. A question
 * that fails once the two are known for one file (the file's size, a
 * position, the output's access, the probe's move or its putting back) is no
 * answer, and no answer refuses the copy: same_file_answer.h makes the
 * verdict of the answers.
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
#include "platform/win32/same_file_answer.h"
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

/* Whether writes through the handle go to the end of the file. */
static same_file_reply appends_only(HANDLE handle)
{
    IO_STATUS_BLOCK status;
    FILE_ACCESS_INFORMATION access;
    if (NtQueryInformationFile(handle, &status, &access, sizeof access, FileAccessInformation) != 0)
        return REPLY_NOT_KNOWN;
    return (access.AccessFlags & FILE_APPEND_DATA) != 0 && (access.AccessFlags & FILE_WRITE_DATA) == 0
               ? REPLY_YES
               : REPLY_NO;
}

/* Whether the two handles, at one position, share it. Not known where the
 * input cannot be moved, the output's position cannot be read, or the input
 * cannot be put back (the copy would skip a byte). */
static same_file_reply one_position_for_both(HANDLE input, HANDLE output, LONGLONG position)
{
    if (input == output)
        return REPLY_YES;
    if (!moves_to(input, position + 1))
        return REPLY_NOT_KNOWN;
    LONGLONG output_position = position_of(output);
    if (!moves_to(input, position) || output_position < 0)
        return REPLY_NOT_KNOWN;
    return output_position == position + 1 ? REPLY_YES : REPLY_NO;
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

/* The questions are asked here, the answer made of them in same_file_answer.cpp. */
bool platform_input_is_output(void)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    same_file_answers answers = {};
    answers.one_file = one_file(input, output);
    if (!answers.one_file)
        return false;
    answers.size = shared_file.size;
    answers.full_answer = shared_file.full_answer;
    answers.input_position = position_of(input);
    answers.output_appends = appends_only(output);
    answers.output_position = position_of(output);
    answers.shared_position = REPLY_NOT_ASKED;
    same_file_verdict verdict = same_file_decide(&answers);
    if (verdict == SAME_FILE_ASK_SHARED) {
        answers.shared_position = one_position_for_both(input, output, answers.input_position);
        verdict = same_file_decide(&answers);
    }
    if (verdict != SAME_FILE_IN_PLACE)
        return verdict == SAME_FILE_REFUSE;
    overwriting_input = true;
    input_start = answers.input_position;
    output_start = answers.output_position;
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

/* One read of the pass: standard input's handle, as the copy reads it. */
static bool read_input(void *file, uint8_t *into, size_t request, size_t *got, uint32_t *error)
{
    DWORD read = 0;
    if (!ReadFile(static_cast<HANDLE>(file), into, static_cast<DWORD>(request), &read, nullptr)) {
        *error = GetLastError();
        return false;
    }
    *got = read;
    return true;
}

/* Reads the file from where the copy began, as the copy reads it, and puts
 * the input back where it stands. False with *error where the file cannot
 * be read to tell, or the input cannot be put back. */
static bool play_through(HANDLE input, const in_place_translation &translation, size_t request,
                         uint8_t *scratch, bool *fits, uint32_t *error)
{
    LONGLONG now = position_of(input);
    if (now < 0 || !moves_to(input, input_start)) {
        *error = GetLastError();
        return false;
    }
    in_place_outcome outcome =
        in_place_play_through(static_cast<uint64_t>(input_start), static_cast<uint64_t>(output_start),
                              &translation, read_input, input, scratch, request, error);
    if (!moves_to(input, now)) {
        if (outcome != IN_PLACE_UNREADABLE)
            *error = GetLastError();
        return false;
    }
    *fits = outcome == IN_PLACE_FITS;
    return outcome != IN_PLACE_UNREADABLE;
}

bool win32_in_place_fits(const in_place_translation &translation, size_t request,
                         uint8_t *scratch, const char **reason)
{
    if (!overwriting_input)
        return true;
    bool fits = false;
    uint32_t error = 0;
    if (!play_through(GetStdHandle(STD_INPUT_HANDLE), translation, request, scratch, &fits,
                      &error)) {
        *reason = system_error_text(error);
        return false;
    }
    if (!fits)
        *reason = "the output would overwrite input not yet read";
    return fits;
}
