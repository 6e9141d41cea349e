/* Catalog files, opened by their native path ('C:\NLS\zolb.de') and read in
 * the DOS text mode, up to the size they had at open. */
#include "platform/platform.h"

#include "platform/dos_family/dos_text_file.h"
#include "platform/dos_family/one_name.h"

#include <windows.h>

struct platform_file {
    HANDLE handle;
    dos_text_file reading;
    uint8_t buffer[4096];
};

/* Only a file on disk is a catalog: a directory, a device (CON, NUL, COM1) or
 * a pipe named in NLSPATH is not. */
static bool is_plain_file(HANDLE handle)
{
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool platform_is_one_name(const char *text)
{
    return windows_is_one_name(text);
}

struct platform_file *platform_file_open(const char *path)
{
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    LARGE_INTEGER size;
    if (!is_plain_file(handle) || !GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return nullptr;
    }
    platform_file *file = static_cast<platform_file *>(platform_alloc(sizeof(platform_file)));
    if (file == nullptr) {
        CloseHandle(handle);
        return nullptr;
    }
    file->handle = handle;
    dos_text_file_start(file->reading, static_cast<uint64_t>(size.QuadPart));
    return file;
}

int platform_file_getc(struct platform_file *file)
{
    return bounded_file_getc(file->reading, file->buffer, sizeof file->buffer,
                              [file](uint8_t *buffer, size_t capacity) -> long {
                                  DWORD got = 0;
                                  if (!ReadFile(file->handle, buffer, static_cast<DWORD>(capacity),
                                                &got, nullptr))
                                      return -1;
                                  return static_cast<long>(got);
                              });
}

void platform_file_close(struct platform_file *file)
{
    CloseHandle(file->handle);
    platform_release(file);
}
