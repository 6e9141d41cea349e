/* Whether two handles name one file on a disk, whatever kind of handle they are. */
#ifndef ZOLB_PLATFORM_WIN32_FILE_IDENTITY_H
#define ZOLB_PLATFORM_WIN32_FILE_IDENTITY_H

#include <windows.h>

struct win32_disk_file {
    LONGLONG size; /* -1 where it could not be read */
    /* GetFileInformationByHandle answered for both: handles of Windows's own.
     * Wine's handles for a Unix shell's redirections answer only narrower
     * questions. */
    bool full_answer;
};

/* Whether `first` and `second` are one file on a disk, not a directory; its
 * size and how it was known in *file. Where the identity of either cannot be
 * read, they count as two files. Where it is known by a volume and a number,
 * a size that cannot be read leaves them one file, of a size not known. */
bool win32_one_disk_file(HANDLE first, HANDLE second, win32_disk_file *file);

#endif
