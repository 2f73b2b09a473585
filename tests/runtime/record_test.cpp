/*
 * Appends three times kRecordLimit numbers and checks that the vector stays bounded and keeps an
 * unbroken run ending in the newest.
 */
#include <gtest/gtest.h>

#include "platform/runtime/record.hpp"

namespace vr {
namespace {

TEST(Record, KeepsTheNewestEntriesInOrderAndStaysBounded) {
    std::vector<int> entries;
    for (int i = 0; i < 3 * static_cast<int>(kRecordLimit); ++i) {
        appendRecent(entries, i);
        ASSERT_LE(entries.size(), kRecordLimit);
        ASSERT_EQ(entries.back(), i);
    }
    for (size_t k = 1; k < entries.size(); ++k) ASSERT_EQ(entries[k], entries[k - 1] + 1);
    // Trimming may drop several entries at once, but must leave at least half the limit.
    EXPECT_GE(entries.size(), kRecordLimit / 2);
}

}  // namespace
}  // namespace vr
