/* Whether standard input and standard output are one file that the copy would
 * read its own output from (`zolb a b < f >> f`, `zolb a b <> f >&0`).
 *
 * Two descriptors with a position each are two open file descriptions; one
 * position for both is one description, duplicated. Different status flags
 * (O_RDONLY and O_RDWR, say) mean two descriptions. Equal flags leave it open,
 * and kcmp(2) with KCMP_FILE tells: a process may always compare its own
 * descriptors, and nothing is moved.
 *
 * kcmp is asked only when no seccomp filter watches the process: a filter that
 * kills on calls it does not list (systemd's SystemCallFilter=) would end the
 * program for asking. Where it is not asked, or answers ENOSYS (a kernel
 * without CONFIG_KCMP) or EPERM (a container profile that refuses it), or any
 * other error, the input's position is moved by one and the output's read
 * back: it moves along exactly when the two share it, and is put back at
 * once. What is left there: the move can be seen by another process that
 * shares the description and looks in between. Programs started together on
 * one shared open file (`<> f >&0` handed to several) can see each other's
 * move, take the file for two and translate it in place through one position,
 * which corrupts it. Only that fallback has this window, and under a filter
 * (Docker's default profile, a systemd unit's SystemCallFilter=) it is the
 * one taken. prctl(PR_GET_SECCOMP) is itself seen by a filter; one that kills
 * on prctl would end the program there.
 *
 * Once fstat shows one regular file with bytes in it, every other call is a
 * question whose failure is no answer: a filter that refuses lseek or fcntl
 * (EPERM), a security module (EACCES), a file system that cannot seek (FUSE's
 * ESPIPE) leave the positions or the output's O_APPEND unseen, and the two
 * are taken for one file, as GNU cat does. Only fstat's own failure, which
 * leaves unseen whether the streams are files at all, lets the copy run. */
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/syscall.h>
#if __has_include(<linux/kcmp.h>)
#include <linux/kcmp.h>
#elif defined(SYS_kcmp)
/* A C library that keeps the kernel's headers out (musl's g++ specs): the
 * value is the kernel's ABI, enum kcmp_type. */
enum { KCMP_FILE = 0 };
#endif
#endif

enum description_answer { ONE_DESCRIPTION, TWO_DESCRIPTIONS, NOT_KNOWN };

/* kcmp of descriptors 0 and 1 of this process, when it may be asked. */
static description_answer kcmp_of_standard_streams(void)
{
#if defined(__linux__) && defined(SYS_kcmp)
    if (prctl(PR_GET_SECCOMP, 0, 0, 0, 0) != 0)
        return NOT_KNOWN;
    pid_t self = getpid();
    long answer = syscall(SYS_kcmp, self, self, KCMP_FILE, 0, 1);
    if (answer == 0)
        return ONE_DESCRIPTION;
    if (answer > 0)
        return TWO_DESCRIPTIONS;
#endif
    return NOT_KNOWN;
}

/* Whether descriptors 0 and 1, open on one file at one position, share it:
 * ONE_DESCRIPTION, TWO_DESCRIPTIONS, or NOT_KNOWN when a call the answer
 * needs fails. The status flags are -1 where they could not be had. */
static description_answer one_position_for_both(off_t position, int input_flags, int output_flags)
{
    if (input_flags >= 0 && input_flags != output_flags)
        return TWO_DESCRIPTIONS;
    description_answer compared = kcmp_of_standard_streams();
    if (compared != NOT_KNOWN)
        return compared;
    if (lseek(0, position + 1, SEEK_SET) != position + 1)
        return NOT_KNOWN;
    off_t output_position = lseek(1, 0, SEEK_CUR);
    /* A position that cannot be put back would make the copy skip a byte. */
    if (lseek(0, position, SEEK_SET) != position || output_position < 0)
        return NOT_KNOWN;
    return output_position == position + 1 ? ONE_DESCRIPTION : TWO_DESCRIPTIONS;
}

/* One regular file behind both streams, with bytes in it. Every call that
 * fails here (EPERM or ENOSYS from a sandbox's filter, EACCES from a security
 * module, ESPIPE from a file system that cannot seek a regular file, as some
 * FUSE ones) leaves the answer unknown, and unknown is one file: a copy that
 * reads back what it writes grows the file until a limit stops it, or
 * corrupts it, while a refusal loses nothing. */
static bool one_file_read_back(off_t size)
{
    off_t input_position = lseek(0, 0, SEEK_CUR);
    if (input_position < 0)
        return true;
    if (input_position >= size)
        return false; /* nothing left to read: nothing written is read back */
    int output_flags = fcntl(1, F_GETFL);
    if (output_flags < 0 || (output_flags & O_APPEND) != 0)
        return true; /* appending, or not known not to */
    off_t output_position = lseek(1, 0, SEEK_CUR);
    if (output_position < 0 || output_position > input_position)
        return true;
    if (output_position < input_position)
        return false;
    return one_position_for_both(input_position, fcntl(0, F_GETFL), output_flags) != TWO_DESCRIPTIONS;
}

bool platform_input_is_output(void)
{
    struct stat input, output;
    if (fstat(0, &input) != 0 || fstat(1, &output) != 0)
        return false;
    if (!S_ISREG(input.st_mode) || !S_ISREG(output.st_mode) ||
        input.st_dev != output.st_dev || input.st_ino != output.st_ino)
        return false;
    if (input.st_size == 0)
        return false; /* an empty file: nothing is there to be read back */
    return one_file_read_back(input.st_size);
}
