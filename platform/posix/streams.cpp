/* Standard streams as binary file descriptors. Standard output is not held in
 * a buffer here: the copy loop hands over whole blocks. */
#include "platform/platform.h"
#include "platform/posix/pipe_size.h"
#include "platform/posix/system_reason.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Into a socket, a terminal or a pipe of Linux's default 64 KiB the buffer is
 * 64 KiB: one write fills a pipe that its reader has emptied, and the writer
 * and the reader take turns on whole blocks instead of half blocks; larger
 * blocks measured slower into such a pipe. A terminal shows each block when
 * it is written. Into a regular file, or a device that is not a terminal
 * (/dev/null), a larger block means fewer system calls and measured faster;
 * every byte is still written. Into a pipe that holds 256 KiB or more (as
 * the copy asks for: pipe_size.cpp), 256 KiB blocks with a 1 MiB pipe were
 * faster than 64 KiB and 128 KiB ones, from a file and from a pipe into
 * `cat` across cores; 1 MiB blocks were no faster from a pipe, from a file
 * faster in some runs and slower in others, and would take 768 KiB more
 * memory. The pages of the larger buffer that a 64 KiB copy never
 * touches take no memory. Page-aligned for the kernel's copies. */
static constexpr size_t stream_block_size = 64 * 1024;
static constexpr size_t large_block_size = 256 * 1024;
alignas(4096) static uint8_t copy_buffer[large_block_size];

/* Called once, right before the copy: the pipes are enlarged here, not at
 * start-up, so that a run that ends on an error asks for nothing. */
uint8_t *platform_copy_buffer(size_t *capacity)
{
    struct stat output;
    bool known = fstat(1, &output) == 0;
    bool file_like = known && (S_ISREG(output.st_mode) || (S_ISCHR(output.st_mode) && !isatty(1)));
    size_t pipe_size = posix_enlarge_pipes(known && S_ISFIFO(output.st_mode));
    *capacity = file_like || pipe_size >= large_block_size ? large_block_size : stream_block_size;
    return copy_buffer;
}

ptrdiff_t platform_stdin_read(uint8_t *buffer, size_t capacity, const char **reason)
{
    for (;;) {
        ssize_t got = read(0, buffer, capacity);
        if (got >= 0)
            return got;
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
