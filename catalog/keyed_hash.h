/* SipHash-1-3: a 64-bit hash of a text under a 128-bit key, for the message
 * table's insert index. Without the key, no one can choose texts that share
 * a hash, nor tell from outside which do: a catalog cannot be made to pile
 * its keys into one slot of the index. */
#ifndef ZOLB_CATALOG_KEYED_HASH_H
#define ZOLB_CATALOG_KEYED_HASH_H

#include <stdint.h>

struct keyed_hash_key {
    uint64_t k0, k1;
};

/* A table's key from a run's secret: the hashes of two fixed texts under
 * the secret, so that the key, were it found out, would not give away the
 * secret (on Linux, bytes the C library takes for its stack guard too). */
keyed_hash_key keyed_hash_key_from_secret(const uint8_t secret[16]);

/* SipHash-1-3 of the bytes of `text` before its NUL. */
uint64_t keyed_hash(const keyed_hash_key &key, const char *text);

#endif
