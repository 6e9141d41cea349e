/* Whether this process runs with raised privileges (set-user-ID or
 * set-group-ID, or capabilities the kernel marks so): the one place the POSIX
 * platform asks. Such a process trusts nothing of its caller's choosing: no
 * environment variable, no path it was started by. */
#ifndef ZOLB_PLATFORM_POSIX_RAISED_PRIVILEGES_H
#define ZOLB_PLATFORM_POSIX_RAISED_PRIVILEGES_H

bool posix_raised_privileges(void);

#endif
