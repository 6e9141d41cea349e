/* Standard streams as binary file descriptors. Standard output is not held in
 * a buffer here: the copy loop hands over whole blocks. */
#include "platform/platform.h"
#include "platform/posix/pipe_size.h"
#include "platform/posix/system_reason.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* The block, the most one read takes: into a socket, a terminal or a pipe of
 * Linux's default 64 KiB, 64 KiB, so that one write fills a pipe that its
 * reader has emptied and a terminal shows each block when it is written;
 * into a regular file, a device that is not a terminal (/dev/null) or a pipe
 * of 256 KiB or more, 256 KiB, for fewer system calls (docs/performance.md
 * has the measurements). Every byte is still written. The buffer is the
 * larger block, page-aligned for the kernel's copies; the pages that a copy
 * of 64 KiB blocks never touches take no memory. */
static constexpr size_t stream_block_size = 64 * 1024;
static constexpr size_t large_block_size = 256 * 1024;
alignas(4096) static uint8_t copy_buffer[large_block_size];

/* What the copy reads before it asks for larger pipes: a run that moves no
 * more (an idle one, a short job, each job of `parallel --pipe`'s 1 MiB
 * blocks) takes none of the user's pipe pages, and one that moves more has
 * spent only a few milliseconds on the smaller pipes (docs/performance.md). */
static constexpr size_t moved_before_enlarging = 4 * 1024 * 1024;

static size_t block_size = stream_block_size;
static bool enlarging_ahead; /* the pipes are still to be asked for */
static size_t left_before_enlarging;
static bool output_is_pipe;

static size_t block_for(bool file_like, size_t output_pipe_size)
{
    return file_like || output_pipe_size >= large_block_size ? large_block_size : stream_block_size;
}

/* Called once, right before the copy: a run that ends on an error asks for
 * nothing. */
uint8_t *platform_copy_buffer(size_t *capacity)
{
    struct stat output;
    bool known = fstat(1, &output) == 0;
    bool file_like = known && (S_ISREG(output.st_mode) || (S_ISCHR(output.st_mode) && !isatty(1)));
    output_is_pipe = known && S_ISFIFO(output.st_mode);
    block_size = block_for(file_like, output_is_pipe ? posix_pipe_size(1) : 0);
    enlarging_ahead = true;
    left_before_enlarging = moved_before_enlarging;
    *capacity = sizeof copy_buffer;
    return copy_buffer;
}

/* The copy's writes are the same whatever it translates. */
void platform_copy_translation(bool, uint8_t, uint8_t) {}

/* Counts what the copy has read; once it is enough, asks for the larger pipes
 * and chooses the block again from standard output's pipe. */
static void count_moved(size_t got)
{
    if (!enlarging_ahead)
        return;
    if (got <= left_before_enlarging) {
        left_before_enlarging -= got;
        return;
    }
    enlarging_ahead = false;
    size_t output_pipe_size = posix_enlarge_pipes(output_is_pipe);
    if (output_is_pipe)
        block_size = block_for(false, output_pipe_size);
}

/* Reads at most a block: the copy's capacity is the whole buffer. */
ptrdiff_t platform_stdin_read(uint8_t *buffer, size_t capacity, const char **reason)
{
    size_t wanted = capacity < block_size ? capacity : block_size;
    for (;;) {
        ssize_t got = read(0, buffer, wanted);
        if (got >= 0) {
            count_moved(static_cast<size_t>(got));
            return got;
        }
        if (errno != EINTR) {
            *reason = posix_system_reason(errno);
            return PLATFORM_IO_FAILED;
        }
    }
}

/* Writes all of `size` bytes to `fd`, retrying partial writes and interruptions. */
static int write_all(int fd, const uint8_t *bytes, size_t size, const char **reason)
{
    while (size > 0) {
        ssize_t put = write(fd, bytes, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            if (reason != nullptr)
                *reason = posix_system_reason(errno);
            return PLATFORM_IO_FAILED;
        }
        if (put == 0) {
            if (reason != nullptr)
                *reason = nullptr;
            return PLATFORM_IO_FAILED;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return PLATFORM_IO_OK;
}

int platform_stdout_write(const uint8_t *bytes, size_t size, const char **reason)
{
    return write_all(1, bytes, size, reason);
}

int platform_stdout_flush(const char **reason)
{
    (void)reason;
    return PLATFORM_IO_OK;
}

void platform_stderr_write(const char *bytes, size_t size)
{
    write_all(2, reinterpret_cast<const uint8_t *>(bytes), size, nullptr);
}
