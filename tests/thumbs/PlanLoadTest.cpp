// Capacity from the budget, and planning: the window of slots, eviction and the load queue.
#include "PGThumbs.h"

#include <gtest/gtest.h>

#include <climits>
#include <numeric>

namespace {

struct CapacityCase {
    int bufferKB, width, height;
    int expected;
};

TEST(TPGThumbs, CapacityFromBudget)
{
    // A thumbnail costs width x height x 3 bytes: 4096 KB is 4194304 bytes, and divided by 9408
    // for 56 x 56 that gives 445, rounded down. The INT_MAX budget would allow more than an int
    // can hold, so the result stops at INT_MAX. A negative budget gives 0.
    const CapacityCase cases[] = {
        {4096, 56, 56, 445},      {128, 56, 56, 13},
        {4096, 128, 128, 85},     {1, 56, 56, 0}, // a budget smaller than one thumbnail
        {4096, 0, 56, 0},                         // no area: nothing, instead of a division by zero
        {INT_MAX, 1, 1, INT_MAX},                 // the budget in bytes exceeds 32 bits
        {-5, 56, 56, 0},
    };
    for (const CapacityCase& c : cases) {
        TPGThumbs thumbs;
        thumbs.BufferKB = c.bufferKB;
        // The budget is set first because the capacity is read straight after this call.
        thumbs.SetThumbSize(c.width, c.height);
        EXPECT_EQ(thumbs.Capacity, c.expected)
            << c.bufferKB << " KB, " << c.width << "x" << c.height;
        EXPECT_EQ(thumbs.ThumbWidth, c.width);
        EXPECT_EQ(thumbs.ThumbHeight, c.height);
    }
}

// A cache of n files with every slot holding a thumbnail.
TPGThumbs FullCache(int n)
{
    TPGThumbs thumbs;
    std::vector<std::string> names(n);
    for (int i = 0; i < n; ++i)
        names[i] = "f" + std::to_string(i) + ".png";
    thumbs.SetFiles(names, "/pictures");
    // Gives Thumbs one empty slot per file; without it the loop below would have nothing to fill.
    thumbs.ResetThumbs();
    for (auto& slot : thumbs.Thumbs)
        slot = std::make_unique<TThumb>();
    // The slots were filled by hand, so the count has to be set to match; PlanLoad is expected to
    // keep it right while evicting.
    thumbs.LoadedCount = n;
    return thumbs;
}

std::vector<std::int32_t> Range(int from, int to) // inclusive, either direction
{
    std::vector<std::int32_t> out;
    // The direction follows from the ends: Range(239, 108) counts down, as the queue does above
    // the visible top.
    for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i)
        out.push_back(i);
    return out;
}

std::vector<std::int32_t> Concat(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct PlanCase {
    const char* name;
    int files, columns, capacity, topRow;
    int firstVisible, windowStart;
    std::vector<std::int32_t> queue;
};

class PlanLoadTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanLoadTest, WindowQueueAndEviction)
{
    const PlanCase& c = GetParam();
    TPGThumbs thumbs = FullCache(c.files);
    thumbs.Columns = c.columns;
    // Set directly, so each case picks its window size without going through a budget.
    thumbs.Capacity = c.capacity;
    thumbs.TopRow = c.topRow;
    // Any value but 0 will do: it shows that planning starts the queue again.
    thumbs.QueuePos = 7;
    thumbs.PlanLoad();

    EXPECT_EQ(thumbs.FirstVisible, c.firstVisible);
    EXPECT_EQ(thumbs.WindowStart, c.windowStart);
    // The queue lists the whole window, although FullCache has already filled those slots.
    EXPECT_EQ(thumbs.LoadQueue, c.queue);
    EXPECT_EQ(thumbs.QueuePos, 0);
    int held = 0;
    for (int i = 0; i < c.files; ++i) {
        // The window is half-open, so a capacity of 0 leaves no slot inside and all must be
        // evicted.
        const bool inWindow = i >= c.windowStart && i < c.windowStart + c.capacity;
        EXPECT_EQ(thumbs.Thumbs[i] != nullptr, inWindow) << "slot " << i;
        held += thumbs.Thumbs[i] != nullptr;
    }
    EXPECT_EQ(thumbs.LoadedCount, held);
    EXPECT_EQ(thumbs.Thumbs.size(), static_cast<std::size_t>(c.files));
}

// In Scrolled the first visible slot is 40 x 6 = 240, and 22 rows above it are 132 slots, so the
// window starts at 108 and ends before 108 + 445 = 553. The queue runs down from 240 to 552, then
// back up from 239. In ScrolledToTheEnd the window is pulled back to 1000 - 445 = 555 so that no
// capacity is wasted past the last file.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanLoadTest,
    testing::Values(
        // 75 rows of capacity, 22 kept above the visible top.
        PlanCase{"Scrolled", 2000, 6, 445, 40, 240, 108, Concat(Range(240, 552), Range(239, 108))},
        PlanCase{"SmallFolderAtTop", 10, 6, 445, 0, 0, 0, Range(0, 9)},
        PlanCase{"ScrolledToTheEnd", 1000, 6, 445, 150, 900, 555,
                 Concat(Range(900, 999), Range(899, 555))},
        PlanCase{"NearTheTop", 2000, 6, 445, 2, 12, 0, Concat(Range(12, 444), Range(11, 0))},
        PlanCase{"CapacityZeroEvictsAll", 50, 6, 0, 3, 18, 18, {}},
        PlanCase{"NegativeTopRow", 20, 4, 8, -3, 0, 0, Range(0, 7)},
        // A grid without columns yet is planned as one column, not divided by.
        PlanCase{"NoColumns", 30, 0, 10, 5, 0, 0, Range(0, 9)},
        PlanCase{"EmptyFolder", 0, 6, 445, 0, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TPGThumbs, ResetReleasesEverySlot)
{
    TPGThumbs thumbs = FullCache(5);
    // The new list is shorter than the old one, so the reset must resize the slots as well as
    // empty them.
    thumbs.SetFiles({"a.png", "b.png"}, "/other");
    thumbs.ResetThumbs();
    EXPECT_EQ(thumbs.Folder, "/other");
    ASSERT_EQ(thumbs.Thumbs.size(), 2u);
    EXPECT_EQ(thumbs.Thumbs[0], nullptr);
    EXPECT_EQ(thumbs.Thumbs[1], nullptr);
    EXPECT_EQ(thumbs.LoadedCount, 0);
}

} // namespace
