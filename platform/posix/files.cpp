/* Catalog files. Catalog paths are written DOS-style, so every backslash is
 * taken as the directory separator: 'DIR\de\zolb' is the file DIR/de/zolb.
 * A file is read by the bounded reader (platform/portable/bounded_file.h) up
 * to the size fstat gives at open. */
#include "platform/platform.h"
#include "platform/portable/bounded_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct platform_file {
    int fd;
    bounded_file reading;
    uint8_t buffer[4096];
};

/* A '\\' is a separator here too, as every catalog path's is opened as '/';
 * "." and ".." are the folder and its parent. Nothing else is: ':' and
 * blanks are plain characters of a name. */
bool platform_is_one_name(const char *text)
{
    if (strpbrk(text, "/\\") != nullptr)
        return false;
    return !(text[0] == '.' && (text[1] == '\0' || (text[1] == '.' && text[2] == '\0')));
}

struct platform_file *platform_file_open(const char *path)
{
    char *native = strdup(path);
    if (native == nullptr)
        return nullptr;
    for (char *p = native; *p != '\0'; ++p) {
        if (*p == '\\')
            *p = '/';
    }
    /* Only a regular file is a catalog: a directory cannot be read, and a
     * named pipe or a terminal would keep the program waiting for a writer.
     * O_NONBLOCK lets the open of a named pipe return, so it can be refused;
     * it changes nothing for a regular file. */
    int fd = open(native, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    free(native);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    platform_file *file = static_cast<platform_file *>(malloc(sizeof(platform_file)));
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    file->fd = fd;
    bounded_file_start(file->reading, static_cast<uint64_t>(info.st_size));
    return file;
}

int platform_file_getc(struct platform_file *file)
{
    return bounded_file_getc(
        file->reading, file->buffer, sizeof file->buffer,
        [file](uint8_t *buffer, size_t wanted) -> long {
            ssize_t got;
            do {
                got = read(file->fd, buffer, wanted);
            } while (got < 0 && errno == EINTR);
            return static_cast<long>(got);
        });
}

void platform_file_close(struct platform_file *file)
{
    close(file->fd);
    free(file);
}
