/* Catalog files, opened by path with function 3Dh (which refuses a
 * directory) and read in DOS text mode through a small buffer. */
#include "dos.h"
#include "dos_text.h"
#include "platform.h"

struct platform_file {
    uint16_t handle;
    uint16_t next;
    uint16_t filled;
    bool failed;
    dos_text_reader text;
    uint8_t buffer[256];
};

struct platform_file *platform_file_open(const char *path)
{
    platform_file *file = static_cast<platform_file *>(platform_alloc(sizeof(platform_file)));
    if (file == nullptr)
        return nullptr;
    dos_registers r = {0x3D00, 0, 0, dos_offset(path)};
    if (dos_call(r)) {
        platform_release(file);
        return nullptr;
    }
    file->handle = r.ax;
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
        int32_t got = dos_read(file->handle, file->buffer, sizeof file->buffer);
        if (got < 0) {
            file->failed = true;
            return PLATFORM_FILE_ERROR;
        }
        if (got == 0)
            return PLATFORM_FILE_END;
        file->next = 0;
        file->filled = static_cast<uint16_t>(dos_text_decode(&file->text, file->buffer,
                                                             static_cast<size_t>(got)));
    }
    return file->buffer[file->next++];
}

void platform_file_close(struct platform_file *file)
{
    dos_registers r = {0x3E00, file->handle, 0, 0};
    dos_call(r);
    platform_release(file);
}
