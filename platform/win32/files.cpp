/* Catalog files, opened by their native path ('C:\NLS\zolb.de') and read in
 * the DOS text mode. */
#include "platform.h"

#include "dos_text.h"

#include <windows.h>

struct platform_file {
    HANDLE handle;
    size_t next;
    size_t filled;
    bool failed;
    dos_text_reader text;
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

struct platform_file *platform_file_open(const char *path)
{
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    if (!is_plain_file(handle)) {
        CloseHandle(handle);
        return nullptr;
    }
    platform_file *file = static_cast<platform_file *>(platform_alloc(sizeof(platform_file)));
    if (file == nullptr) {
        CloseHandle(handle);
        return nullptr;
    }
    file->handle = handle;
    file->next = 0;
    file->filled = 0;
    file->failed = false;
    file->text.ended = false;
    return file;
}

int platform_file_getc(struct platform_file *file)
{
    while (file->next == file->filled) {
        if (file->failed)
            return PLATFORM_FILE_ERROR;
        if (file->text.ended)
            return PLATFORM_FILE_END;
        DWORD got = 0;
        if (!ReadFile(file->handle, file->buffer, sizeof file->buffer, &got, nullptr)) {
            file->failed = true;
            return PLATFORM_FILE_ERROR;
        }
        if (got == 0)
            return PLATFORM_FILE_END;
        file->next = 0;
        file->filled = dos_text_decode(&file->text, file->buffer, got);
    }
    return file->buffer[file->next++];
}

void platform_file_close(struct platform_file *file)
{
    CloseHandle(file->handle);
    platform_release(file);
}
