/* Whether standard input and standard output are one file. DOS names no file
 * behind a handle (no device and inode, no file index), so two handles of one
 * file cannot be told from two files: the answer is no. */
#include "platform/platform.h"

bool platform_input_is_output(void)
{
    return false;
}
