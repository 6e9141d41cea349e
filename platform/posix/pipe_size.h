/* Larger pipes for a long copy, where the system lets a process ask for them. */
#ifndef ZOLB_POSIX_PIPE_SIZE_H
#define ZOLB_POSIX_PIPE_SIZE_H

#include <stddef.h>

/* The size of the pipe `fd`, or 0 when it is not a pipe or its size is
 * unknown. */
size_t posix_pipe_size(int fd);

/* Asks for a larger pipe on standard input where it is a pipe, and on
 * standard output where `output_is_pipe`; a pipe that holds data may be
 * enlarged. Returns the size of standard output's pipe afterwards, or 0 when
 * it is not a pipe or its size is unknown. A refusal changes nothing. */
size_t posix_enlarge_pipes(bool output_is_pipe);

#endif
