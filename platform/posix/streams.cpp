/* Standard streams as binary file descriptors. Standard output is not held in
 * a buffer here: the copy loop hands over whole blocks. */
#include "platform/platform.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Into a pipe, a socket or a terminal the buffer is 64 KiB: what Linux holds
 * in a pipe by default, so that one write fills a pipe that its reader has
 * emptied, and the writer and the reader take turns on whole blocks instead of
 * half blocks; larger blocks measured slower into a pipe. A terminal shows
 * each block when it is written. Into a regular file, or a device that is not
 * a terminal (/dev/null), a larger block means fewer system calls and measured
 * faster; every byte is still written. The pages of the larger buffer that a
 * 64 KiB copy never touches take no memory. Page-aligned for the kernel's
 * copies. */
static constexpr size_t stream_block_size = 64 * 1024;
static constexpr size_t file_block_size = 256 * 1024;
alignas(4096) static uint8_t copy_buffer[file_block_size];

uint8_t *platform_copy_buffer(size_t *capacity)
{
    struct stat output;
    bool file_like = fstat(1, &output) == 0 &&
                     (S_ISREG(output.st_mode) || (S_ISCHR(output.st_mode) && !isatty(1)));
    *capacity = file_like ? file_block_size : stream_block_size;
    return copy_buffer;
}

ptrdiff_t platform_stdin_read(uint8_t *buffer, size_t capacity, const char **reason)
{
    for (;;) {
        ssize_t got = read(0, buffer, capacity);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            *reason = strerror(errno);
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
                *reason = strerror(errno);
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
