// The small stable sort must give exactly std::stable_sort's order, equal
// keys included, on both sides of its switch to the library's sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "table/small_stable_sort.h"

namespace {

TEST(SmallStableSortTest, GivesTheLibrarysStableOrderForEveryLength) {
    std::mt19937 rng(7);
    // Few keys, so equal ones are common; the tag shows their order.
    std::uniform_int_distribution<int> key(0, 4);
    const auto byKey = [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        return a.first > b.first;
    };
    for (int n : {0, 1, 2, 3, 13, 31, 32, 33, 52}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::pair<int, int>> items;
            for (int i = 0; i < n; ++i) {
                items.emplace_back(key(rng), i);
            }
            std::vector<std::pair<int, int>> want = items;
            std::stable_sort(want.begin(), want.end(), byKey);
            hearts::SmallStableSort(items.begin(), items.end(), byKey);
            ASSERT_EQ(items, want) << "length " << n;
        }
    }
}

}  // namespace
