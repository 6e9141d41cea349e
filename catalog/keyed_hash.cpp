/* SipHash (Aumasson and Bernstein, 2012) with one compression round a block
 * and three at the end: the variant that Python's str hash and Rust's
 * HashMap use for the same purpose, a table's hash that outside input cannot
 * aim. Its state is four 64-bit words worked only by add, rotate and xor. */
#include "catalog/keyed_hash.h"

static uint64_t rotate_left(uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

struct sip_state {
    uint64_t v0, v1, v2, v3;
};

static void sip_round(sip_state &s)
{
    s.v0 += s.v1;
    s.v1 = rotate_left(s.v1, 13);
    s.v1 ^= s.v0;
    s.v0 = rotate_left(s.v0, 32);
    s.v2 += s.v3;
    s.v3 = rotate_left(s.v3, 16);
    s.v3 ^= s.v2;
    s.v0 += s.v3;
    s.v3 = rotate_left(s.v3, 21);
    s.v3 ^= s.v0;
    s.v2 += s.v1;
    s.v1 = rotate_left(s.v1, 17);
    s.v1 ^= s.v2;
    s.v2 = rotate_left(s.v2, 32);
}

static void sip_block(sip_state &s, uint64_t block)
{
    s.v3 ^= block;
    sip_round(s);
    s.v0 ^= block;
}

/* The key read from 16 bytes, the first of each half its lowest byte. */
static keyed_hash_key keyed_hash_key_of(const uint8_t bytes[16])
{
    keyed_hash_key key = {0, 0};
    for (int i = 7; i >= 0; --i) {
        key.k0 = key.k0 << 8 | bytes[i];
        key.k1 = key.k1 << 8 | bytes[8 + i];
    }
    return key;
}

uint64_t keyed_hash(const keyed_hash_key &key, const char *text)
{
    sip_state s = {key.k0 ^ 0x736f6d6570736575u, key.k1 ^ 0x646f72616e646f6du,
                   key.k0 ^ 0x6c7967656e657261u, key.k1 ^ 0x7465646279746573u};
    uint64_t block = 0;
    unsigned in_block = 0;
    uint8_t length = 0; /* the text's length modulo 256, as the last block carries it */
    for (const char *p = text; *p != '\0'; ++p) {
        block |= static_cast<uint64_t>(static_cast<uint8_t>(*p)) << (8 * in_block);
        ++length;
        if (++in_block == 8) {
            sip_block(s, block);
            block = 0;
            in_block = 0;
        }
    }
    sip_block(s, block | static_cast<uint64_t>(length) << 56);
    s.v2 ^= 0xff;
    sip_round(s);
    sip_round(s);
    sip_round(s);
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

keyed_hash_key keyed_hash_key_from_secret(const uint8_t secret[16])
{
    keyed_hash_key given = keyed_hash_key_of(secret);
    keyed_hash_key key = {keyed_hash(given, "zolb index k0"), keyed_hash(given, "zolb index k1")};
    return key;
}
