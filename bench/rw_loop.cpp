/* The limit that bench/run holds zolb against in a pipeline: the plainest
 * loop that does zolb's work, with nothing of zolb's around it. It reads
 * standard input in blocks of BLOCK bytes, replaces every 'a' by 'b' and
 * writes each block before it reads the next; with PIPE > 0 it first asks
 * for pipes of PIPE bytes on standard input and output (where they are
 * pipes; a refusal is ignored). With `read` in place of PIPE it only reads
 * the blocks, into the one buffer, and writes nothing: the floor of any copy
 * of a file into /dev/null (the kernel's copy out of the page cache).
 *
 *   rw_loop BLOCK PIPE < in > out
 *   rw_loop BLOCK read < in
 *
 * bench/run builds it with -O3 (the loop is vectorised) from this one file. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void write_all(const unsigned char *bytes, size_t size)
{
    while (size > 0) {
        ssize_t put = write(1, bytes, size);
        if (put <= 0) {
            perror("rw_loop: write");
            exit(1);
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: rw_loop BLOCK PIPE < in > out, or rw_loop BLOCK read < in\n", stderr);
        return 2;
    }
    size_t block = strtoul(argv[1], nullptr, 0);
    bool read_only = strcmp(argv[2], "read") == 0;
    int pipe_size = read_only ? 0 : atoi(argv[2]);
#ifdef F_SETPIPE_SZ
    if (pipe_size > 0) {
        fcntl(0, F_SETPIPE_SZ, pipe_size);
        fcntl(1, F_SETPIPE_SZ, pipe_size);
    }
#endif
    unsigned char *buffer = static_cast<unsigned char *>(aligned_alloc(4096, block));
    if (block == 0 || buffer == nullptr)
        return 2;
    ssize_t got;
    while ((got = read(0, buffer, block)) > 0) {
        if (read_only)
            continue;
        for (ssize_t i = 0; i < got; i++)
            buffer[i] = buffer[i] == 'a' ? 'b' : buffer[i];
        write_all(buffer, static_cast<size_t>(got));
    }
    if (got < 0) {
        perror("rw_loop: read");
        return 1;
    }
    return 0;
}
