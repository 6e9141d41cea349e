#include "catalog/msgtab.h"
#include "platform/platform.h"
#include "platform/test/test_platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    // A long key: the reference wraps explicitly at each step.
    std::string key(200, 'z');
    uint32_t h = 0;
    for (char c : key)
        h = (h * 31 + static_cast<uint32_t>(c)) & 0xFFFF;
    EXPECT_EQ(msgtab_hash(key.c_str()), h % 101);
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
