/* The system's text for a Win32 error code, as the reason of a failure. */
#ifndef ZOLB_PLATFORM_WIN32_SYSTEM_ERROR_H
#define ZOLB_PLATFORM_WIN32_SYSTEM_ERROR_H

#include <stdint.h>

/* The message the system gives for `code` (as GetLastError returns it), without
 * its line end and final full stop, so that it reads like the POSIX reasons
 * after "ZOLB: Write error: ". When the system has no text for the code,
 * "system error N". The text lives in one module-wide buffer that each call
 * overwrites. */
const char *system_error_text(uint32_t code);

#endif
