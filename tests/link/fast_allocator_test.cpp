// The programs that play games are linked with mimalloc; a linker that drops
// the library, or a static initialiser that pins glibc's malloc, would undo
// that silently, so check that ordinary allocations land in its heap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifdef HEARTS_FAST_ALLOCATOR
#include <mimalloc.h>
#endif

namespace {

#ifdef HEARTS_FAST_ALLOCATOR
TEST(FastAllocator, MallocAndNewAreServedByTheFastAllocator) {
    std::unique_ptr<void, decltype(&std::free)> block(std::malloc(48), &std::free);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(mi_is_in_heap_region(block.get()));

    auto owned = std::make_unique<std::vector<int>>(100, 7);
    EXPECT_TRUE(mi_is_in_heap_region(owned.get()));
    EXPECT_TRUE(mi_is_in_heap_region(owned->data()));

    std::string text(200, 'x');
    EXPECT_TRUE(mi_is_in_heap_region(text.data()));
}
#else
TEST(FastAllocator, MallocAndNewAreServedByTheFastAllocator) {
    GTEST_SKIP() << "built without the fast allocator (sanitizer builds keep their own)";
}
#endif

}  // namespace
