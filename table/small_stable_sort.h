#pragma once
// A stable sort for hand-sized lists that never asks the heap for room:
// std::stable_sort takes a buffer at every call, and a hand is sorted again
// at every card it takes in. The order is the one std::stable_sort gives.
#include <algorithm>
#include <iterator>
#include <utility>

namespace hearts {

template <typename It, typename Less>
void SmallStableSort(It first, It last, Less less) {
    constexpr std::ptrdiff_t kInsertionLimit = 32;
    if (std::distance(first, last) > kInsertionLimit) {
        std::stable_sort(first, last, less);
        return;
    }
    for (It i = first; i != last; ++i) {
        auto value = std::move(*i);
        It j = i;
        // Stops at an equal element, so equal ones keep their order.
        for (; j != first && less(value, *std::prev(j)); --j) {
            *j = std::move(*std::prev(j));
        }
        *j = std::move(value);
    }
}

}  // namespace hearts
