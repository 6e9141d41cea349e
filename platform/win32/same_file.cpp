/* Whether standard input and standard output are one file that the copy would
 * read its own output from.
 *
 * A file is named by its volume's serial number and its file index. Two
 * handles duplicated from one (or one handle for both streams) share a file
 * object and so one position; two opens of the file have a position each. To
 * tell the two apart, the input's position is moved by one and the output's
 * read back; the input's is put back at once, before anything is read. A
 * handle opened to append only (FILE_APPEND_DATA without FILE_WRITE_DATA)
 * writes at the end whatever its position.
 *
 * A translation in place (two opens at one position) keeps the output behind
 * the input only while it is no longer than what was read, and the text mode
 * writes each LF as CR LF: a file of bare LFs would grow into the bytes not
 * yet read, and on for ever. So each write of such a copy is first checked
 * against the input's position. */
#include "platform/win32/same_file.h"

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

/* Whether the two handles are one file on a disk; its size in *size. Where a
 * handle's identity cannot be read, they count as two files. */
static bool one_file(HANDLE input, HANDLE output, LONGLONG *size)
{
    if (GetFileType(input) != FILE_TYPE_DISK || GetFileType(output) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION in, out;
    if (!GetFileInformationByHandle(input, &in) || !GetFileInformationByHandle(output, &out))
        return false;
    if ((in.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        in.dwVolumeSerialNumber != out.dwVolumeSerialNumber ||
        in.nFileIndexHigh != out.nFileIndexHigh || in.nFileIndexLow != out.nFileIndexLow)
        return false;
    *size = (static_cast<LONGLONG>(in.nFileSizeHigh) << 32) | in.nFileSizeLow;
    return true;
}

bool platform_input_is_output(void)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    LONGLONG size = 0;
    if (!one_file(input, output, &size))
        return false;
    LONGLONG input_position = position_of(input);
    if (input_position < 0 || input_position >= size)
        return false; /* nothing left to read: nothing written is read back */

    if (appends_only(output))
        return true;
    LONGLONG output_position = position_of(output);
    if (output_position < 0 || output_position < input_position)
        return false;
    if (output_position > input_position)
        return true;
    return one_position_for_both(input, output, input_position);
}

/* 1 when standard input and output are one file, 0 when not, -1 before the
 * first write has asked. */
static int writing_in_place = -1;

bool win32_write_would_overrun_input(size_t size)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (writing_in_place < 0) {
        LONGLONG file_size = 0;
        writing_in_place = one_file(input, output, &file_size) ? 1 : 0;
    }
    if (writing_in_place == 0)
        return false;
    LONGLONG read_up_to = position_of(input);
    LONGLONG write_at = position_of(output);
    return read_up_to < 0 || write_at < 0 ||
           write_at + static_cast<LONGLONG>(size) > read_up_to;
}
