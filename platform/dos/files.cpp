/* Catalog files, opened by path with function 3Dh (which refuses a
 * directory) and read in DOS text mode through a small buffer, up to the size
 * they had at open. */
#include "platform/dos/dos.h"
#include "platform/dos_family/dos_text_file.h"
#include "platform/dos_family/one_name.h"
#include "platform/platform.h"

struct platform_file {
    uint16_t handle;
    dos_text_file reading;
    uint8_t buffer[256];
};

bool platform_is_one_name(const char *text)
{
    return dos_is_one_name(text);
}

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
    /* The size: the position of the end (function 4202h), then back to the
     * start (4200h). */
    dos_registers end = {0x4202, file->handle, 0, 0};
    dos_registers start = {0x4200, file->handle, 0, 0};
    if (dos_call(end) || dos_call(start)) {
        dos_registers close = {0x3E00, file->handle, 0, 0};
        dos_call(close);
        platform_release(file);
        return nullptr;
    }
    dos_text_file_start(file->reading, static_cast<uint32_t>(end.dx) << 16 | end.ax);
    return file;
}

int platform_file_getc(struct platform_file *file)
{
    return bounded_file_getc(file->reading, file->buffer, sizeof file->buffer,
                              [file](uint8_t *buffer, size_t capacity) -> long {
                                  return dos_read(file->handle, buffer,
                                                  static_cast<uint16_t>(capacity));
                              });
}

void platform_file_close(struct platform_file *file)
{
    dos_registers r = {0x3E00, file->handle, 0, 0};
    dos_call(r);
    platform_release(file);
}
