/* Loaded by pipe_size_test.py with LD_PRELOAD: the kernel refusing a larger
 * pipe. Every fcntl(fd, F_SETPIPE_SZ, size) fails with the error number in
 * ZOLB_REFUSE_ERRNO (EPERM when the user's pipe pages are used up, EBUSY,
 * EINVAL from a kernel without it), and each refusal writes "fd\n" to the
 * file descriptor in ZOLB_REFUSE_LOG_FD, so the test sees that the program
 * asked. Every other fcntl goes to the C library's.
 *
 * <fcntl.h> is not included: under _FILE_OFFSET_BITS=64 it renames fcntl to
 * fcntl64, and both names are defined here. */
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static constexpr int set_pipe_size = 1031; /* Linux's F_SETPIPE_SZ */

typedef int fcntl_function(int, int, ...);

static int refused(int fd)
{
    const char *log = getenv("ZOLB_REFUSE_LOG_FD");
    if (log != nullptr) {
        char line[16];
        int length = snprintf(line, sizeof line, "%d\n", fd);
        if (write(atoi(log), line, static_cast<size_t>(length)) < 0) {
            /* the test then sees no refusal, and fails */
        }
    }
    const char *number = getenv("ZOLB_REFUSE_ERRNO");
    errno = number != nullptr ? atoi(number) : EPERM;
    return -1;
}

static int forward(const char *name, int fd, int command, void *argument)
{
    fcntl_function *next = reinterpret_cast<fcntl_function *>(dlsym(RTLD_NEXT, name));
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return next(fd, command, argument);
}

extern "C" int fcntl(int fd, int command, ...)
{
    va_list rest;
    va_start(rest, command);
    void *argument = va_arg(rest, void *);
    va_end(rest);
    return command == set_pipe_size ? refused(fd) : forward("fcntl", fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...)
{
    va_list rest;
    va_start(rest, command);
    void *argument = va_arg(rest, void *);
    va_end(rest);
    return command == set_pipe_size ? refused(fd) : forward("fcntl64", fd, command, argument);
}
