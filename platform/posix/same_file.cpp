/* Whether standard input and standard output are one file that the copy would
 * read its own output from (`zolb a b < f >> f`, `zolb a b <> f >&0`).
 *
 * Two descriptors with a position each are two open file descriptions; one
 * position for both is one description, duplicated. Different status flags
 * (O_RDONLY and O_RDWR, say) mean two descriptions. Equal flags leave it open,
 * and then the input's position is moved by one and the output's read back:
 * it moves along exactly when the two share it. The input's position is put
 * back at once; nothing is read or written in between.
 *
 * kcmp(2) with KCMP_FILE would answer without moving anything, but it is not
 * there to rely on: kernels without CONFIG_KCMP lack it, container seccomp
 * profiles refuse it (EPERM), and a filter that kills on calls it does not
 * list (systemd's SystemCallFilter= by default) would end the program. */
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/* Whether descriptors 0 and 1, open on one file at one position, share it. */
static bool one_position_for_both(off_t position)
{
    int input_flags = fcntl(0, F_GETFL);
    int output_flags = fcntl(1, F_GETFL);
    if (input_flags < 0 || output_flags < 0 || input_flags != output_flags)
        return false;
    if (lseek(0, position + 1, SEEK_SET) != position + 1)
        return false;
    off_t output_position = lseek(1, 0, SEEK_CUR);
    lseek(0, position, SEEK_SET);
    return output_position == position + 1;
}

bool platform_input_is_output(void)
{
    struct stat input, output;
    if (fstat(0, &input) != 0 || fstat(1, &output) != 0)
        return false;
    if (!S_ISREG(input.st_mode) || !S_ISREG(output.st_mode) ||
        input.st_dev != output.st_dev || input.st_ino != output.st_ino)
        return false;

    off_t input_position = lseek(0, 0, SEEK_CUR);
    if (input_position < 0 || input_position >= input.st_size)
        return false; /* nothing left to read: nothing written is read back */

    int output_flags = fcntl(1, F_GETFL);
    if (output_flags >= 0 && (output_flags & O_APPEND) != 0)
        return true;
    off_t output_position = lseek(1, 0, SEEK_CUR);
    if (output_position < 0 || output_position < input_position)
        return false;
    if (output_position > input_position)
        return true;
    return one_position_for_both(input_position);
}
