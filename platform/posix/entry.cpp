/* The POSIX entry: the shell has split the command line already. */
#include "platform/platform.h"
#include "platform/posix/own_location.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

/* A standard descriptor that was closed is taken by /dev/null opened the wrong
 * way round, so that reading or writing it still fails as it would have
 * (EBADF), while no catalog file opened later can land on it and be read as
 * the input. */
static void hold_closed_standard_descriptors(void)
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
            if (held != fd && held >= 0)
                close(held);
        }
    }
}

int main(int argc, char **argv)
{
    hold_closed_standard_descriptors();
    own_location_note_started_as(argc > 0 ? argv[0] : nullptr);
    exit(zolb_main(argc, argv));
}
