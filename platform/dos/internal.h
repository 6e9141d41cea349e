/* What the files of the DOS platform tell each other. */
#ifndef ZOLB_PLATFORM_DOS_INTERNAL_H
#define ZOLB_PLATFORM_DOS_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

/* Hands the heap the memory from `begin` to `end`. Called once, first. */
void dos_heap_init(uint8_t *begin, uint8_t *end);

/* The program's path that DOS 3 and later put after the environment, copied
 * to the heap; none when there is none. */
const char *dos_program_path(void);

#endif
