#ifndef ZOLB_FILTER_PARSE_CHAR_H
#define ZOLB_FILTER_PARSE_CHAR_H

#include <stdint.h>

/* The character code an argument stands for:
 *   \  alone 92; \\ \b \n \r \t \v their codes; \N the low 16 bits of the
 *      decimal number N (as atol reads it; no number gives 0);
 *   ^  alone 94; ^a..^z 1..26; ^C the code of C minus 64, C a signed byte;
 *   C  any other byte, 0 to 255; an empty text 0.
 * Only the first two characters count, except in the numeric form. A value
 * outside 0 to 255 matches no byte read. */
int16_t parse_char(const char *text);

#endif
