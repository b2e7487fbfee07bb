#include "cad/ui/NodeIdBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace node_id_blocks_test {

// The list against a plain vector through a walk of appends and removals
// (runs of neighbours, single ids, ids it does not hold) with small blocks,
// so that blocks fill, empty and join: after each step every index gives
// the vector's id and every id the vector's index.
TEST(NodeIdBlocksTest, MatchesAPlainListThroughAppendsAndRemovals)
{
    for (const size_t blockSize : {2u, 3u, 8u, 1024u}) {
        SCOPED_TRACE(blockSize);
        TNodeIdBlocks list(blockSize);
        std::vector<TNodeKey> expected;
        std::mt19937 random(static_cast<unsigned>(blockSize));
        TNodeKey next = 10;
        for (int step = 0; step < 3000; ++step) {
            // More appends than removals: the list grows to a few hundred.
            const unsigned action = random() % 20;
            if (action < 13 || expected.empty()) {
                next += 1 + random() % 3;
                list.push_back(next);
                expected.push_back(next);
            } else if (action < 19) {
                // A run of neighbours from a random index.
                const size_t at = random() % expected.size();
                const size_t count = std::min<size_t>(1 + random() % 3, expected.size() - at);
                for (size_t i = 0; i < count; ++i) {
                    ASSERT_TRUE(list.Erase(expected[at]));
                    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
                }
            } else {
                EXPECT_FALSE(list.Erase(next + 1));
                EXPECT_FALSE(list.Erase(expected.front() - 1));
            }
            ASSERT_EQ(list.size(), expected.size()) << step;
            if (step % 25 != 0 && expected.size() > 40)
                continue;
            for (size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(list[i], expected[i]) << step << " " << i;
                ASSERT_EQ(list.IndexOf(expected[i]), static_cast<std::ptrdiff_t>(i));
            }
            std::vector<TNodeKey> visited;
            list.ForEach([&](TNodeKey id) { visited.push_back(id); });
            ASSERT_EQ(visited, expected);
        }
        EXPECT_GT(list.size(), 100u);
        // Removed to the last id, the list is empty and takes ids again.
        while (!expected.empty()) {
            ASSERT_TRUE(list.Erase(expected.back()));
            expected.pop_back();
        }
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.IndexOf(next), -1);
        list.push_back(next + 1);
        EXPECT_EQ(list[0], next + 1);
    }
}

} // namespace node_id_blocks_test
