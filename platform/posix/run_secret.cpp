/* The run's secret. Linux gives every process 16 random bytes at its start,
 * which getauxval reads from memory the process already has: no system call,
 * nothing the start-up pays for. Other systems, and a Linux that gave none,
 * read the system's generator. */
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/auxv.h>
#endif

static bool read_generator(uint8_t secret[16])
{
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t filled = 0;
    while (filled < 16) {
        ssize_t got = read(fd, secret + filled, 16 - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    close(fd);
    return filled == 16;
}

bool platform_run_secret(uint8_t secret[16])
{
#if defined(__linux__) && defined(AT_RANDOM)
    const void *given = reinterpret_cast<const void *>(getauxval(AT_RANDOM));
    if (given != nullptr) {
        memcpy(secret, given, 16);
        return true;
    }
#endif
    return read_generator(secret);
}
