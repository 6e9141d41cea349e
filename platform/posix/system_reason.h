/* The system's reason for a failure, in the language of the catalog's texts. */
#ifndef ZOLB_PLATFORM_POSIX_SYSTEM_REASON_H
#define ZOLB_PLATFORM_POSIX_SYSTEM_REASON_H

/* strerror(error), in the language that platform_reasons_in_language named,
 * where the C library has the text in it without converting anything;
 * English otherwise. */
const char *posix_system_reason(int error);

#endif
