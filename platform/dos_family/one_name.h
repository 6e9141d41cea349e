/* Whether a text is one name in a path of DOS or of Windows: the rules behind
 * the two systems' platform_is_one_name, here so that they are tested on
 * every host. */
#ifndef ZOLB_PLATFORM_ONE_NAME_H
#define ZOLB_PLATFORM_ONE_NAME_H

/* Windows: no '/', '\\' or ':', and not a text of nothing but dots and
 * blanks. The empty text is a name. */
bool windows_is_one_name(const char *text);

/* DOS: as on Windows, and no wildcard '*' or '?' either. */
bool dos_is_one_name(const char *text);

#endif
