/* Larger pipes for a long copy (Linux's F_SETPIPE_SZ).
 *
 * Between two programs on processors of their own a 64 KiB pipe wakes the
 * other side at every hand-over, and a larger one lets the writer run ahead
 * (docs/performance.md has the measurements and how the size was chosen).
 *
 * The kernel charges the pipe's owner for the size asked, at once, whether
 * or not data ever fills it, against the user's pipe pages
 * (/proc/sys/fs/pipe-user-pages-soft, 16,384 pages by default); a user past
 * that limit gets new pipes of two pages that cannot be enlarged. So the copy
 * asks only once it has moved enough to gain from it (streams.cpp), and for
 * a size that leaves many such runs room under the limit.
 *
 * An unprivileged process cannot ask for more than /proc/sys/fs/pipe-max-size
 * (1 MiB by default); a privileged one could, so the limit is read and kept
 * to by every process, once, when a pipe is there to enlarge. Any refusal
 * (EPERM when the user's pipe pages are used up, EBUSY, an old kernel's
 * EINVAL) leaves the pipe as it was, silently. A pipe that is already as
 * large is left alone: it is never made smaller. */
#include "platform/posix/pipe_size.h"

#include <fcntl.h>
#include <unistd.h>

#ifdef F_SETPIPE_SZ

static constexpr int wanted_pipe_size = 256 * 1024;

/* /proc/sys/fs/pipe-max-size, or wanted_pipe_size where it cannot be read
 * (no /proc: then the kernel still bounds an unprivileged process). */
static int pipe_size_limit(void)
{
    int fd = open("/proc/sys/fs/pipe-max-size", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return wanted_pipe_size;
    char text[16];
    ssize_t got = read(fd, text, sizeof text);
    close(fd);
    int limit = 0;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; i++) {
        if (limit > wanted_pipe_size)
            break; /* large enough: the rest of the digits cannot lower it */
        limit = limit * 10 + (text[i] - '0');
    }
    return limit > 0 ? limit : wanted_pipe_size;
}

/* Enlarges the pipe `fd` to at most wanted_pipe_size and the limit (read
 * into *limit on first need; 0 until then). Returns its size afterwards, or
 * 0 when it is no pipe. */
static int enlarge(int fd, int *limit)
{
    int size = fcntl(fd, F_GETPIPE_SZ);
    if (size <= 0)
        return 0;
    if (size >= wanted_pipe_size)
        return size;
    if (*limit == 0)
        *limit = pipe_size_limit();
    int asked = *limit < wanted_pipe_size ? *limit : wanted_pipe_size;
    if (asked <= size)
        return size;
    int got = fcntl(fd, F_SETPIPE_SZ, asked);
    return got > 0 ? got : size;
}

size_t posix_pipe_size(int fd)
{
    int size = fcntl(fd, F_GETPIPE_SZ);
    return size > 0 ? static_cast<size_t>(size) : 0;
}

size_t posix_enlarge_pipes(bool output_is_pipe)
{
    int limit = 0;
    enlarge(0, &limit);
    return output_is_pipe ? static_cast<size_t>(enlarge(1, &limit)) : 0;
}

#else

size_t posix_pipe_size(int fd)
{
    (void)fd;
    return 0;
}

size_t posix_enlarge_pipes(bool output_is_pipe)
{
    (void)output_is_pipe;
    return 0;
}

#endif
