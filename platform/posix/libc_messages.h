/* The C library's own message files (GNU .mo, as glibc's libc.mo), read
 * without the C library's gettext, so that nothing is converted and no
 * conversion module is loaded. */
#ifndef ZOLB_PLATFORM_POSIX_LIBC_MESSAGES_H
#define ZOLB_PLATFORM_POSIX_LIBC_MESSAGES_H

/* The translation of `english` for the locale `name` (language[_territory]
 * [.codeset][@modifier]) in `root`/FOLDER/LC_MESSAGES/libc.mo, FOLDER each of
 * the names glibc's gettext tries, most specific first (de_AT, then de), as
 * gettext asks each until one has the text. A file that is not UTF-8 (or
 * ASCII) by its header is passed over, as one larger than 4 MiB, or whose
 * tables lie outside it. The file that answers is kept, not freed: the text
 * lies in it. None where no file has it. */
const char *libc_messages_translation(const char *root, const char *name, const char *english);

#endif
