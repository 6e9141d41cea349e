/* The environment of a DOS-family system, which each system of the family
 * reads in its own way (DOS: the environment block; Windows: the process's
 * variables). */
#ifndef ZOLB_PLATFORM_DOS_FAMILY_ENVIRONMENT_H
#define ZOLB_PLATFORM_DOS_FAMILY_ENVIRONMENT_H

/* The value of a variable, in a new heap block; none when it is not set. A
 * variable present with an empty value is set. */
const char *dos_family_variable(const char *name);

#endif
