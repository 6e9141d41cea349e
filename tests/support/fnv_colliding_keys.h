/* Keys that share one 32-bit FNV-1a hash, made as an attacker of a table
 * hashed by FNV-1a makes them: at each step, a birthday search among random
 * blocks of 4 letters and digits finds two blocks that leave the hash state
 * the same, and the rest of the key then cannot tell them apart. With n such
 * pairs in a row, each of the 2^n choices of one block a pair is a key of
 * 4 * n characters, and all have one hash, so they share a slot in an index
 * of any size that takes its slot from that hash. Also: random keys of the
 * same length, as the yardstick of a load's time. */
#ifndef ZOLB_TESTS_SUPPORT_FNV_COLLIDING_KEYS_H
#define ZOLB_TESTS_SUPPORT_FNV_COLLIDING_KEYS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fnv_colliding {

inline uint32_t fnv1a_step(uint32_t h, const std::string &bytes)
{
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

const uint32_t fnv1a_start = 2166136261u;

/* A small generator of its own, so that the keys are the same on every
 * system and C library. */
struct random_text {
    uint64_t state;
    explicit random_text(uint64_t seed) : state(seed * 2 + 1) {}
    std::string next(size_t length)
    {
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string text;
        for (size_t i = 0; i < length; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            text += alphabet[(state >> 32) % 62];
        }
        return text;
    }
};

/* Two different blocks that take the state `h` to one state. */
inline std::pair<std::string, std::string> colliding_pair(uint32_t h, random_text &random)
{
    std::unordered_map<uint32_t, std::string> seen;
    for (;;) {
        std::string block = random.next(4);
        auto found = seen.emplace(fnv1a_step(h, block), block);
        if (!found.second && found.first->second != block)
            return {found.first->second, block};
    }
}

/* `count` distinct keys of one FNV-1a hash. */
inline std::vector<std::string> keys(size_t count, uint64_t seed = 1)
{
    random_text random(seed);
    std::vector<std::pair<std::string, std::string>> pairs;
    uint32_t h = fnv1a_start;
    while ((static_cast<size_t>(1) << pairs.size()) < count) {
        pairs.push_back(colliding_pair(h, random));
        h = fnv1a_step(h, pairs.back().first);
    }
    std::vector<std::string> all;
    for (size_t i = 0; i < count; ++i) {
        std::string key;
        for (size_t p = 0; p < pairs.size(); ++p)
            key += (i >> p & 1) ? pairs[p].second : pairs[p].first;
        all.push_back(key);
    }
    return all;
}

/* `count` random keys of `length` characters (distinct but by a chance too
 * small to matter). */
inline std::vector<std::string> random_keys(size_t count, size_t length, uint64_t seed = 2)
{
    random_text random(seed);
    std::vector<std::string> all;
    for (size_t i = 0; i < count; ++i)
        all.push_back(random.next(length));
    return all;
}

} // namespace fnv_colliding

#endif
