/* Larger pipes for the copy (Linux's F_SETPIPE_SZ).
 *
 * A Linux pipe holds 64 KiB unless a process asks for more. Between two
 * programs on cores of their own that is the limit of a pipeline: the writer
 * fills the pipe in a moment and sleeps until the reader has emptied it, and
 * each hand-over wakes the other side across cores. With 1 MiB the writer
 * runs ahead of its reader and both sleep far less: a plain read/translate/
 * write loop (bench/rw_loop.cpp) took 0.38 of its time with the 64 KiB pipe
 * from a file into `cat`, 0.45 from `cat` into `cat`, and the processes of
 * the pipeline used 25 to 30 percent less processor time. Pipes of 256 KiB
 * and 512 KiB gave most of that gain, less steadily from run to run; the
 * default limit, 1 MiB, is the size asked for (docs/performance.md has the
 * measurements). Both pipes count: with standard output's alone, from a pipe
 * into a pipe was no faster than before.
 *
 * The pipe's buffer is the kernel's memory, counted against the user's pipe
 * pages (/proc/sys/fs/pipe-user-pages-soft, 64 MiB by default): one 1 MiB
 * pipe takes 256 of its 16,384 pages, and only as data fills them.
 *
 * An unprivileged process cannot ask for more than /proc/sys/fs/pipe-max-size
 * (1 MiB by default); a privileged one could, so the limit is read and kept
 * to by every process. Reading it costs an open, a read and a close, done
 * only when a pipe is there to enlarge; 1,000 starts on empty input between
 * two new pipes took as long as before, within the noise of the machine.
 * Any refusal (EPERM when the user's pipe pages are used up, EBUSY, an old
 * kernel's EINVAL) leaves the pipe as it was, silently. A pipe that is
 * already as large is left alone: it is never made smaller. */
#include "platform/posix/pipe_size.h"

#include <fcntl.h>
#include <unistd.h>

#ifdef F_SETPIPE_SZ

static constexpr int wanted_pipe_size = 1024 * 1024;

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

size_t posix_enlarge_pipes(bool output_is_pipe)
{
    int limit = 0;
    enlarge(0, &limit);
    return output_is_pipe ? static_cast<size_t>(enlarge(1, &limit)) : 0;
}

#else

size_t posix_enlarge_pipes(bool output_is_pipe)
{
    (void)output_is_pipe;
    return 0;
}

#endif
