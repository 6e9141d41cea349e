/* The message table: the catalog's texts by key, in 101 chains of records.
 * Records are never removed; the table lives until the process ends. */
#ifndef ZOLB_CATALOG_MSGTAB_H
#define ZOLB_CATALOG_MSGTAB_H

#include <stddef.h>
#include <stdint.h>

struct msgtab_entry {
    msgtab_entry *next; /* the following record of the same chain, or none */
    char *key;          /* the record's own copy of the key */
    char *text;         /* the record's own copy of the text; none after a failed copy */
};

enum { MSGTAB_CHAINS = 101 };

/* The chain index of a key, 0 to 100: h = h * 31 + c over the key's bytes taken
 * as signed 8-bit values, wrapping at 16 bits, then h modulo 101. */
uint16_t msgtab_hash(const char *key);

/* The record of a key, or none. */
msgtab_entry *msgtab_fetch(const char *key);

/* Stores a copy of `text` (an empty text when none) under a copy of `key`,
 * replacing an earlier text of the same key. Returns the record, or none when
 * memory ran out: then a new key is not stored at all, and a known key is kept
 * with no text. Once memory has failed the insert's index, no new key is
 * stored (msgtab.cpp says why); known keys still are. */
msgtab_entry *msgtab_insert(const char *key, const char *text);

/* The bytes the table holds for its insert's index (msgtab.cpp says why it
 * has one), apart from the records: 0 while it has none. The catalog's load
 * counts them toward its bound. */
size_t msgtab_index_bytes(void);

/* Empties the table, releasing every record and the index. Only tests and fuzzers call this,
 * to start each case from a new table; the program never frees its table. */
void msgtab_reset(void);

#endif
