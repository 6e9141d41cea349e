/* Whether standard input and standard output are one file that the copy would
 * read its own output from.
 *
 * A file is named by its volume's serial number and its file index. Two
 * handles duplicated from one (or one handle for both streams) share a file
 * object and so one position; two opens of the file have a position each. To
 * tell the two apart, the input's position is moved by one and the output's
 * read back; the input's is put back at once, before anything is read. A
 * handle opened to append only (FILE_APPEND_DATA without FILE_WRITE_DATA)
 * writes at the end whatever its position. */
#include "platform.h"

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

bool platform_input_is_output(void)
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (GetFileType(input) != FILE_TYPE_DISK || GetFileType(output) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION in, out;
    if (!GetFileInformationByHandle(input, &in) || !GetFileInformationByHandle(output, &out))
        return false; /* no identity to compare: taken as two files */
    if ((in.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        in.dwVolumeSerialNumber != out.dwVolumeSerialNumber ||
        in.nFileIndexHigh != out.nFileIndexHigh || in.nFileIndexLow != out.nFileIndexLow)
        return false;

    LONGLONG size = (static_cast<LONGLONG>(in.nFileSizeHigh) << 32) | in.nFileSizeLow;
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
