#include "catalog/keyed_hash.h"
#include "catalog/msgtab.h"
#include "platform/platform.h"
#include "platform/test/test_platform.h"

#include "tests/support/fnv_colliding_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <map>
#include <string>
#include <vector>

namespace {

/* Distinct keys enough for a table far beyond its 101 chains. */
const int many_keys = 5000;

std::string key_of(int i)
{
    return "k" + std::to_string(i);
}

/* Inserts keys 0 to many_keys - 1, each with `text` and its number; whether
 * every insert returned its record. */
bool insert_many(const std::string &text)
{
    bool all = true;
    for (int i = 0; i < many_keys; ++i)
        all = msgtab_insert(key_of(i).c_str(), (text + std::to_string(i)).c_str()) != nullptr && all;
    return all;
}

/* How many keys answer `text` and their number. */
int answering(const std::string &text)
{
    int right = 0;
    for (int i = 0; i < many_keys; ++i) {
        msgtab_entry *e = msgtab_fetch(key_of(i).c_str());
        right += e != nullptr && e->text != nullptr && e->text == text + std::to_string(i);
    }
    return right;
}

class msgtab : public ::testing::Test {
protected:
    void SetUp() override { test_platform_reset(); }
    void TearDown() override { test_platform_reset(); }
};

TEST_F(msgtab, hash_of_the_program_keys)
{
    const struct {
        const char *key;
        uint16_t chain;
    } keys[] = {{"0.0", 31}, {"0.1", 32}, {"1.0", 83}, {"1.1", 84}, {"2.0", 34},
                {"\xc8", 32}, {"", 0}};
    for (const auto &k : keys)
        EXPECT_EQ(msgtab_hash(k.key), k.chain) << k.key;
}

TEST_F(msgtab, hash_wraps_at_16_bits)
{
    // Known values, each worked out by hand from h = h * 31 + c: '1.0' gives
    // (49 * 31 + 46) * 31 + 48 = 48563, chain 83; the byte 200 is -56, which
    // wraps to 65480, chain 32 (99 were it taken as 200); two bytes 255 give
    // -32, that is 65504, chain 56 (80 unsigned); 'zzzz' sums to 3755648,
    // which wraps to 20096, chain 98 (64 unwrapped); 200 'z's wrap to 5376,
    // chain 23.
    const struct {
        std::string key;
        uint16_t chain;
    } keys[] = {{"1.0", 83}, {"\xc8", 32}, {"\xff\xff", 56}, {"zzzz", 98},
                {std::string(200, 'z'), 23}};
    for (const auto &k : keys)
        EXPECT_EQ(msgtab_hash(k.key.c_str()), k.chain) << k.key;
}

TEST_F(msgtab, colliding_keys_are_all_found_newest_first)
{
    // '0.1' and the byte 200 share chain 32.
    msgtab_entry *first = msgtab_insert("0.1", "one");
    msgtab_entry *second = msgtab_insert("\xc8", "two");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(msgtab_fetch("0.1"), first);
    EXPECT_EQ(msgtab_fetch("\xc8"), second);
    EXPECT_STREQ(msgtab_fetch("0.1")->text, "one");
    EXPECT_EQ(msgtab_fetch("0.2"), nullptr);
}

TEST_F(msgtab, insert_replaces_the_text_and_adds_no_record)
{
    msgtab_entry *record = msgtab_insert("1.0", "first");
    size_t blocks = test_live_blocks();
    EXPECT_EQ(msgtab_insert("1.0", "second"), record);
    EXPECT_STREQ(record->text, "second");
    EXPECT_EQ(record->next, nullptr);
    EXPECT_EQ(test_live_blocks(), blocks);
}

TEST_F(msgtab, a_large_table_keeps_the_rules_of_its_chains)
{
    // A table this large finds an earlier key through its insert's index:
    // each key is still one record, met in its chain after the newer keys.
    ASSERT_TRUE(insert_many("first "));
    size_t blocks = test_live_blocks();
    EXPECT_GT(msgtab_index_bytes(), 0u) << "no index: the rest shows the chains alone";
    ASSERT_TRUE(insert_many("second "));
    EXPECT_EQ(test_live_blocks(), blocks) << "a known key got a record of its own";
    EXPECT_EQ(answering("second "), many_keys);
    std::map<uint16_t, msgtab_entry *> newest; // chain -> its latest new key's record
    int misplaced = 0;
    for (int i = 0; i < many_keys; ++i) {
        msgtab_entry *e = msgtab_fetch(key_of(i).c_str());
        msgtab_entry *&head = newest[msgtab_hash(key_of(i).c_str())];
        misplaced += e->next != head;
        head = e;
    }
    EXPECT_EQ(misplaced, 0) << "records not after the newer keys of their chain";

    // The reset releases the index with the records: a new table starts
    // from nothing, and none of the released records is found again.
    msgtab_reset();
    EXPECT_EQ(test_live_blocks(), 0u);
    EXPECT_EQ(msgtab_index_bytes(), 0u);
    ASSERT_TRUE(insert_many("again "));
    EXPECT_EQ(test_live_blocks(), blocks);
    EXPECT_EQ(answering("again "), many_keys);
}

TEST_F(msgtab, an_index_without_memory_is_kept_and_takes_no_new_key)
{
    // The heap calls of an insert beyond a record's three (record, key,
    // text) are the index's, made or grown, and come first: each fails in
    // turn. That insert stores nothing; the index stays as it was, every
    // key before is found with its text, known keys still take a new text,
    // and no new key is taken after, nor is any heap call made for one.
    std::vector<long> index_calls;
    for (int i = 0; i < many_keys; ++i) {
        long before = test_heap_calls();
        msgtab_insert(key_of(i).c_str(), "first");
        if (test_heap_calls() - before > 3)
            index_calls.push_back(before + 1);
    }
    ASSERT_GE(index_calls.size(), 2u) << "the index was not made and grown";
    for (long failing : index_calls) {
        test_platform_reset();
        test_fail_heap_call(failing);
        int failed_at = -1;
        size_t index_before = 0;
        for (int i = 0; i < many_keys && failed_at < 0; ++i) {
            index_before = msgtab_index_bytes();
            if (msgtab_insert(key_of(i).c_str(), ("second " + std::to_string(i)).c_str()) == nullptr)
                failed_at = i;
        }
        ASSERT_GE(failed_at, 0) << "heap call " << failing << " failed no insert";
        EXPECT_EQ(msgtab_index_bytes(), index_before) << "heap call " << failing;
        EXPECT_EQ(msgtab_fetch(key_of(failed_at).c_str()), nullptr) << "heap call " << failing;
        EXPECT_EQ(answering("second "), failed_at) << "heap call " << failing;
        long calls = test_heap_calls();
        size_t blocks = test_live_blocks();
        for (int i = failed_at; i < many_keys; ++i)
            EXPECT_EQ(msgtab_insert(key_of(i).c_str(), "later"), nullptr) << key_of(i);
        EXPECT_EQ(test_heap_calls(), calls) << "heap call " << failing << ": a refused key's heap calls";
        EXPECT_EQ(test_live_blocks(), blocks);
        ASSERT_NE(msgtab_insert(key_of(0).c_str(), "third"), nullptr) << "heap call " << failing;
        EXPECT_STREQ(msgtab_fetch(key_of(0).c_str())->text, "third");
    }
}

TEST_F(msgtab, the_index_stays_at_most_three_quarters_full)
{
    // A fuller index of linear probing finds a key in ever more steps (a
    // full one, never an absent one): after every insert, the index has a
    // third more slots than records, or none below its first size.
    const size_t slot = sizeof(msgtab_entry *);
    size_t too_full = 0;
    for (int i = 0; i < 3 * many_keys; ++i) {
        ASSERT_NE(msgtab_insert(key_of(i).c_str(), "x"), nullptr);
        size_t records = static_cast<size_t>(i) + 1;
        size_t slots = msgtab_index_bytes() / slot;
        too_full += slots != 0 && slots / 4 * 3 < records;
    }
    EXPECT_GT(msgtab_index_bytes(), 3u * many_keys * slot) << "the index did not grow with the table";
    EXPECT_EQ(too_full, 0u) << "inserts after which the index was over three quarters full";
}

/* The seconds that inserting `keys`, each once, takes into a new table,
 * under `secret` (none: the test platform's own): the least of `runs` runs,
 * as a busy machine can only slow one down. */
double seconds_to_insert(const std::vector<std::string> &keys, int runs, const uint8_t *secret = nullptr)
{
    double least = 1e9;
    for (int run = 0; run < runs; ++run) {
        test_platform_reset();
        if (secret != nullptr)
            test_set_run_secret(secret);
        auto start = std::chrono::steady_clock::now();
        for (const std::string &key : keys)
            msgtab_insert(key.c_str(), "");
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        least = std::min(least, took.count());
    }
    return least;
}

TEST_F(msgtab, keys_made_to_collide_in_an_unkeyed_hash_load_as_fast_as_random_keys)
{
    // 10,000 keys of one FNV-1a hash, which the index once took its slot
    // from: there they shared one slot, and each insert stepped past all
    // the keys before it (50 million steps, a second). The index's hash is
    // keyed with the run's secret, unknown to whoever wrote the keys: they
    // load as random keys of their length do. (Keys that collide in the
    // keyed hash cannot be made without the key; keys of one slot, for one
    // size of the index and a known key, tell nothing of another key.)
    const size_t count = 10000;
    std::vector<std::string> colliding = fnv_colliding::keys(count);
    std::vector<std::string> random = fnv_colliding::random_keys(count, colliding[0].size());
    double random_seconds = seconds_to_insert(random, 3);
    double colliding_seconds = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        colliding_seconds = seconds_to_insert(colliding, 1);
        if (colliding_seconds <= 4 * random_seconds + 0.002)
            break;
    }
    EXPECT_LE(colliding_seconds, 4 * random_seconds + 0.002)
        << colliding_seconds << " s for the colliding keys, " << random_seconds << " s for random ones";

    // The test platform's secret, another, and none: the same keys, each
    // stored once and found.
    const uint8_t other[16] = {0xff, 0, 0xee, 1, 0xdd, 2, 0xcc, 3, 0xbb, 4, 0xaa, 5, 0x99, 6, 0x88, 7};
    for (int secret = 0; secret < 3; ++secret) {
        test_platform_reset();
        if (secret > 0)
            test_set_run_secret(secret == 1 ? other : nullptr);
        for (const std::string &key : colliding)
            msgtab_insert(key.c_str(), "first");
        size_t blocks = test_live_blocks();
        for (const std::string &key : colliding)
            msgtab_insert(key.c_str(), key.c_str());
        EXPECT_EQ(test_live_blocks(), blocks) << "a known key got a record of its own";
        size_t right = 0;
        for (const std::string &key : colliding)
            right += msgtab_fetch(key.c_str()) != nullptr && msgtab_fetch(key.c_str())->text == key;
        EXPECT_EQ(right, count) << "secret " << secret;
    }
}

TEST_F(msgtab, the_index_takes_its_slots_from_the_run_s_secret)
{
    // With the secret known, as here, keys of one slot can be found: 3,000
    // keys (a long prefix that each step past a key compares, then random
    // characters) whose hash under that secret falls on slot 0 of the index
    // of 4,096 slots (which holds up to 3,072 records), and of 2,048 before
    // it. Under that secret they pile up in one run of slots, each insert
    // stepping past the keys before; under another they load as random keys
    // do.
    const uint8_t known[16] = {0x13, 0x57, 0x9b, 0xdf, 0x24, 0x68, 0xac, 0xe0,
                               0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    const uint8_t other[16] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
                               0xe0, 0xac, 0x68, 0x24, 0xdf, 0x9b, 0x57, 0x13};
    const size_t count = 3000;
    keyed_hash_key key = keyed_hash_key_from_secret(known);
    std::vector<std::string> one_slot;
    fnv_colliding::random_text random(7);
    const std::string prefix(48, 'p');
    while (one_slot.size() < count) {
        std::string candidate = prefix + random.next(8);
        if ((keyed_hash(key, candidate.c_str()) & 4095) == 0)
            one_slot.push_back(candidate);
    }
    std::vector<std::string> random_keys;
    for (const std::string &tail : fnv_colliding::random_keys(count, 8))
        random_keys.push_back(prefix + tail);
    double random_seconds = seconds_to_insert(random_keys, 3, known);
    double known_seconds = seconds_to_insert(one_slot, 3, known);
    EXPECT_EQ(msgtab_index_bytes(), 4096 * sizeof(msgtab_entry *));
    double other_seconds = seconds_to_insert(one_slot, 3, other);
    EXPECT_GT(known_seconds, 5 * random_seconds)
        << "keys of one slot under the known secret: " << known_seconds << " s, random keys "
        << random_seconds << " s: the index did not take its slots from the secret";
    EXPECT_LT(other_seconds, 4 * random_seconds + 0.001)
        << "the same keys under another secret: " << other_seconds << " s";
}

TEST_F(msgtab, the_index_hash_is_siphash_1_3)
{
    // A hash that is not the one it says (a step of a round lost) still
    // spreads the tests' keys, yet no longer has the property that keeps a
    // catalog from aiming its keys at one slot. The answers are CPython's,
    // whose hash of bytes is SipHash-1-3 under its hash secret: all zeros
    // with PYTHONHASHSEED=0, with PYTHONHASHSEED=1 the 16 bytes below (its
    // generator's; k0 from the first 8, lowest byte first), as in
    //   PYTHONHASHSEED=1 python3 -c 'print(hash(b"zolb") % 2**64)'
    uint8_t seed_1[16];
    uint32_t x = 1;
    for (uint8_t &byte : seed_1) {
        x = x * 214013u + 2531011u;
        byte = static_cast<uint8_t>(x >> 16);
    }
    const keyed_hash_key zero = {0, 0};
    const keyed_hash_key seed_1_key = {0xaed66ce184be2329u, 0xebe9bbf1f1499052u};
    const struct {
        const char *text;
        uint64_t under_zero, under_seed_1;
    } cases[] = {
        {"a", 4644417185603328019u, 15433848885072367219u},
        {"zolb", 13482078927690206652u, 10195610193831417676u},
        {"0123456", 9298437322660316025u, 13565364418673286764u},
        {"01234567", 15725952933250624710u, 5442308046047405835u},
        {"0123456789abcdef!", 10692498308448420554u, 12583929807494631399u},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(keyed_hash(zero, c.text), c.under_zero) << c.text;
        EXPECT_EQ(keyed_hash(seed_1_key, c.text), c.under_seed_1) << c.text;
    }
    // The index's key from a secret: the secret's own key's hashes of two
    // fixed texts.
    keyed_hash_key derived = keyed_hash_key_from_secret(seed_1);
    EXPECT_EQ(derived.k0, 16102434138120130564u) << "hash(b'zolb index k0')";
    EXPECT_EQ(derived.k1, 7997714002088992663u) << "hash(b'zolb index k1')";
}

TEST_F(msgtab, the_secret_is_asked_for_when_the_index_is_made)
{
    // A catalog of some dozen texts has no index, and no need of a secret:
    // nothing of it costs a run's start. The index asks once.
    for (int i = 0; i < 1000; ++i)
        msgtab_insert(key_of(i).c_str(), "x");
    EXPECT_EQ(test_run_secret_calls(), 0u);
    EXPECT_EQ(msgtab_index_bytes(), 0u);
    for (int i = 1000; i < many_keys; ++i)
        msgtab_insert(key_of(i).c_str(), "x");
    EXPECT_GT(msgtab_index_bytes(), 0u);
    EXPECT_EQ(test_run_secret_calls(), 1u);
}

TEST_F(msgtab, missing_text_is_stored_empty_and_copies_are_its_own)
{
    std::string key = "2.0";
    std::string text = "file";
    msgtab_insert(key.c_str(), nullptr);
    EXPECT_STREQ(msgtab_fetch("2.0")->text, "");
    msgtab_insert(key.c_str(), text.c_str());
    key[0] = '9';
    text[0] = 'X';
    EXPECT_STREQ(msgtab_fetch("2.0")->text, "file");
}

TEST_F(msgtab, out_of_memory)
{
    // The record itself: nothing is stored.
    test_fail_heap_call(1);
    EXPECT_EQ(msgtab_insert("1.0", "x"), nullptr);
    EXPECT_EQ(msgtab_fetch("1.0"), nullptr);
    // The key copy: the record is released, nothing is stored.
    test_fail_heap_call(2);
    EXPECT_EQ(msgtab_insert("1.0", "x"), nullptr);
    EXPECT_EQ(msgtab_fetch("1.0"), nullptr);
    EXPECT_EQ(test_live_blocks(), 0u);
    // The text copy: the key stays, with no text.
    test_fail_heap_call(3);
    EXPECT_EQ(msgtab_insert("1.0", "x"), nullptr);
    ASSERT_NE(msgtab_fetch("1.0"), nullptr);
    EXPECT_EQ(msgtab_fetch("1.0")->text, nullptr);
    // Replacing a text that cannot be copied leaves the key with no text.
    EXPECT_NE(msgtab_insert("1.1", "old"), nullptr);
    test_fail_heap_call(1);
    EXPECT_EQ(msgtab_insert("1.1", "new"), nullptr);
    EXPECT_EQ(msgtab_fetch("1.1")->text, nullptr);
}

} // namespace
