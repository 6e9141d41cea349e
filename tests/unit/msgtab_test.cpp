#include "catalog/msgtab.h"
#include "platform/platform.h"
#include "platform/test/test_platform.h"

#include <gtest/gtest.h>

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

TEST_F(msgtab, an_index_without_memory_leaves_every_key_stored)
{
    // The heap calls beyond a record's three (record, key, text) are the
    // index's, made or grown: each fails in turn. The key is stored all the
    // same, and every known key is found, by the chains where need be: also
    // the key just stored, given again at once, before the index is tried
    // anew.
    auto insert_each_twice = [](long *stored_twice) {
        for (int i = 0; i < many_keys; ++i) {
            msgtab_insert(key_of(i).c_str(), "first");
            size_t blocks = test_live_blocks();
            msgtab_insert(key_of(i).c_str(), ("second " + std::to_string(i)).c_str());
            *stored_twice += test_live_blocks() != blocks;
        }
    };
    std::vector<long> index_calls;
    for (int i = 0; i < many_keys; ++i) {
        long before = test_heap_calls();
        msgtab_insert(key_of(i).c_str(), "first");
        for (long call = before + 4; call <= test_heap_calls(); ++call)
            index_calls.push_back(call);
        msgtab_insert(key_of(i).c_str(), "second");
    }
    ASSERT_GE(index_calls.size(), 2u) << "the index was not made and grown";
    for (long failing : index_calls) {
        test_platform_reset();
        test_fail_heap_call(failing);
        long stored_twice = 0;
        insert_each_twice(&stored_twice);
        EXPECT_EQ(stored_twice, 0) << "heap call " << failing << ": keys stored twice";
        EXPECT_EQ(answering("second "), many_keys) << "heap call " << failing;
    }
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
