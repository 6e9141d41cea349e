/* What the load's bound counts: the message table's index is memory that the
 * load holds, as its records are. */
#include "catalog/catalog.h"
#include "catalog/msgtab.h"
#include "platform/test/test_platform.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>

namespace {

class catalog_bound : public ::testing::Test {
protected:
    void SetUp() override { test_platform_reset(); }
    void TearDown() override { test_platform_reset(); }
};

/* Loads `prefix`, then lines '1.0:N' for N = 0, 1, ... until far past the
 * bound; the last N that loaded measures how much of the bound the prefix
 * took. */
long ruler_after(const std::string &prefix)
{
    test_platform_reset();
    std::string file = prefix;
    char line[16];
    for (long n = 0; n < 1500000; ++n) {
        snprintf(line, sizeof line, "1.0:%07ld\n", n);
        file += line;
    }
    test_add_file("\\cat", file);
    EXPECT_EQ(catalog_open("\\cat", 0), CATALOG_LOADED);
    std::string last = catalog_get(CATALOG_LOADED, 1, 0, "none");
    EXPECT_NE(last, "1499999") << "the ruler ended before the bound";
    catalog_close(CATALOG_LOADED);
    return last == "none" ? -1 : std::stol(last);
}

TEST_F(catalog_bound, the_index_counts_toward_the_bound)
{
    // Two prefixes of lines of one length: one key given again and again, or
    // as many keys, which the table's index holds besides their records. The
    // bound counts each line alike, and the index too, by what it grew: in
    // all its final size, as each growth adds what the index had before.
    // The ruler's lines lost to the distinct keys, in bytes, are that size;
    // a ruler line's bytes are the bound's 128 MiB over the lines of a ruler
    // alone.
    std::string one_key, distinct_keys;
    char line[16];
    for (int i = 0; i < 5000; ++i) {
        snprintf(line, sizeof line, "k%07d:\n", i);
        distinct_keys += line;
        one_key += "k0000000:\n";
    }
    const double bound = 128.0 * 1024 * 1024;
    long after_nothing = ruler_after("");
    long after_one_key = ruler_after(one_key);
    long after_distinct_keys = ruler_after(distinct_keys);
    size_t index_bytes = msgtab_index_bytes();
    ASSERT_GT(index_bytes, 0u) << "no index: nothing to count";
    ASSERT_GT(after_one_key, 0);
    ASSERT_GT(after_nothing, 0);
    EXPECT_LT(after_distinct_keys, after_one_key);
    double ruler_line_bytes = bound / static_cast<double>(after_nothing + 1);
    double counted = static_cast<double>(after_one_key - after_distinct_keys) * ruler_line_bytes;
    EXPECT_NEAR(counted, static_cast<double>(index_bytes), 0.03 * static_cast<double>(index_bytes))
        << "the bound counted " << counted << " bytes for an index of " << index_bytes
        << " (a ruler line, " << ruler_line_bytes << " bytes)";
}

} // namespace
