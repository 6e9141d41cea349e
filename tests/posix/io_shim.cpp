/* A preloaded library (LD_PRELOAD) that makes the system calls of the
 * program's streams fail or fall short the way a real system can, so that the
 * program as it ships meets them. It does nothing unless a variable asks:
 *
 *   IO_SHIM_WRITE_CAPS=LIST   writes to descriptor 1 take at most the next
 *                             count of LIST (comma-separated, used in turn,
 *                             over and over); "EINTR" in LIST fails that write
 *                             with EINTR instead, writing nothing
 *   IO_SHIM_READ_CAPS=LIST    the same for reads of descriptor 0
 *   IO_SHIM_FAIL_FILE=PATH    reads of the file PATH (as /proc/self/fd names
 *   IO_SHIM_FAIL_AFTER=N      it) give at most N bytes in all, then fail with
 *                             EIO
 *   IO_SHIM_REFUSE_PIPE_SIZE=N  fcntl(fd, F_SETPIPE_SZ, ...) fails with the
 *                             error number N (EPERM when the user's pipe pages
 *                             are used up, EBUSY, EINVAL from an old kernel)
 *   IO_SHIM_LOG=PATH          each kind of intervention, the first time it
 *                             happens, appends a line to PATH ("short write",
 *                             "EINTR", "short read", "read error"), and each
 *                             refused pipe size "pipe size refused on fd N": a
 *                             test knows from it that the library was loaded
 *                             and acted.
 *
 * The real calls are made by syscall(), so that nothing here depends on which
 * object defines read, write and fcntl (a sanitizer's run-time intercepts them
 * too). Both fcntl and fcntl64 are defined here, so <fcntl.h> must not rename
 * the one into the other, as it does under 64-bit file offsets. A builder's
 * _FORTIFY_SOURCE (Debian's CPPFLAGS) makes <unistd.h> define read inline,
 * which clang will not let this file define again; the library defines
 * __read_chk for the fortified program, and needs no fortified calls itself. */
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

ssize_t real_read(int fd, void *buffer, size_t size)
{
    return syscall(SYS_read, fd, buffer, size);
}

ssize_t real_write(int fd, const void *buffer, size_t size)
{
    return syscall(SYS_write, fd, buffer, size);
}

void log_line(const char *line)
{
    const char *path = getenv("IO_SHIM_LOG");
    if (path == nullptr)
        return;
    int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd < 0)
        return;
    real_write(fd, line, strlen(line));
    real_write(fd, "\n", 1);
    syscall(SYS_close, fd);
}

void log_once(bool *done, const char *line)
{
    if (*done)
        return;
    *done = true;
    log_line(line);
}

/* A list of caps from a variable, used in turn. A cap of 0 stands for EINTR. */
struct caps {
    const char *variable;
    size_t values[64];
    size_t count;
    size_t next;
    bool loaded;

    void load()
    {
        loaded = true;
        const char *text = getenv(variable);
        while (text != nullptr && *text != '\0' && count < 64) {
            if (strncmp(text, "EINTR", 5) == 0) {
                values[count++] = 0;
                text += 5;
            } else {
                char *end = nullptr;
                unsigned long value = strtoul(text, &end, 10);
                if (end == text || value == 0)
                    break;
                values[count++] = value;
                text = end;
            }
            if (*text == ',')
                ++text;
        }
    }

    /* -1 for EINTR, else the size the call may take. */
    ssize_t take(size_t size)
    {
        if (!loaded)
            load();
        if (count == 0)
            return static_cast<ssize_t>(size);
        size_t cap = values[next];
        next = (next + 1) % count;
        if (cap == 0)
            return -1;
        return static_cast<ssize_t>(size < cap ? size : cap);
    }
};

caps write_caps = {"IO_SHIM_WRITE_CAPS", {}, 0, 0, false};
caps read_caps = {"IO_SHIM_READ_CAPS", {}, 0, 0, false};
bool logged_short_write, logged_eintr, logged_short_read, logged_read_error;
size_t failing_file_given;

bool is_failing_file(int fd)
{
    const char *path = getenv("IO_SHIM_FAIL_FILE");
    if (path == nullptr || fd <= 2)
        return false;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0)
        return false;
    target[n] = '\0';
    return strcmp(target, path) == 0;
}

/* The size a call of `size` bytes may take by `list`, or -1 with errno EINTR. */
ssize_t allowed_by(caps *list, size_t size, bool *logged_short, const char *short_line)
{
    ssize_t allowed = list->take(size);
    if (allowed < 0) {
        log_once(&logged_eintr, "EINTR");
        errno = EINTR;
        return -1;
    }
    if (static_cast<size_t>(allowed) < size)
        log_once(logged_short, short_line);
    return allowed;
}

ssize_t shim_read(int fd, void *buffer, size_t size)
{
    if (fd == 0) {
        ssize_t allowed = allowed_by(&read_caps, size, &logged_short_read, "short read");
        return allowed < 0 ? -1 : real_read(fd, buffer, static_cast<size_t>(allowed));
    }
    if (size > 0 && is_failing_file(fd)) {
        const char *after = getenv("IO_SHIM_FAIL_AFTER");
        size_t limit = after != nullptr ? strtoul(after, nullptr, 10) : 0;
        if (failing_file_given >= limit) {
            log_once(&logged_read_error, "read error");
            errno = EIO;
            return -1;
        }
        size_t room = limit - failing_file_given;
        ssize_t got = real_read(fd, buffer, size < room ? size : room);
        if (got > 0)
            failing_file_given += static_cast<size_t>(got);
        return got;
    }
    return real_read(fd, buffer, size);
}

constexpr int set_pipe_size = 1031; /* Linux's F_SETPIPE_SZ */

/* fcntl as the system call `number` gives it, or refused as asked. */
int shim_fcntl(long number, int fd, int command, long argument)
{
    const char *refusal = getenv("IO_SHIM_REFUSE_PIPE_SIZE");
    if (command == set_pipe_size && refusal != nullptr) {
        char line[48];
        snprintf(line, sizeof line, "pipe size refused on fd %d", fd);
        log_line(line);
        errno = atoi(refusal);
        return -1;
    }
    return static_cast<int>(syscall(number, fd, command, argument));
}

/* The one argument of fcntl, whatever its type (an int or a pointer). */
long argument_of(va_list arguments)
{
    return va_arg(arguments, long);
}

} // namespace

extern "C" {

int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    long argument = argument_of(arguments);
    va_end(arguments);
    return shim_fcntl(SYS_fcntl, fd, command, argument);
}

int fcntl64(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    long argument = argument_of(arguments);
    va_end(arguments);
#ifdef SYS_fcntl64
    return shim_fcntl(SYS_fcntl64, fd, command, argument);
#else
    return shim_fcntl(SYS_fcntl, fd, command, argument);
#endif
}

ssize_t read(int fd, void *buffer, size_t size)
{
    return shim_read(fd, buffer, size);
}

/* What a fortified build calls for read(). */
ssize_t __read_chk(int fd, void *buffer, size_t size, size_t buffer_size)
{
    (void)buffer_size;
    return shim_read(fd, buffer, size);
}

ssize_t write(int fd, const void *buffer, size_t size)
{
    if (fd != 1)
        return real_write(fd, buffer, size);
    ssize_t allowed = allowed_by(&write_caps, size, &logged_short_write, "short write");
    return allowed < 0 ? -1 : real_write(fd, buffer, static_cast<size_t>(allowed));
}

} // extern "C"
