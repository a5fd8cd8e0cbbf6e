#include "ThumbTool.h"

#include <gtest/gtest.h>

namespace {

// Sets the process-wide sizes for one test and puts the initial values back afterwards.
class ThumbGeometry : public ::testing::Test {
protected:
    void TearDown() override
    {
        ThumbSizeX = ThumbSizeY = 56;
        GridColumns = 5;
        LabelHeight = 14;
        CellGap = 4;
        FrameWidth = 6;
    }
};

TEST_F(ThumbGeometry, InitialValuesGiveTheTable)
{
    EXPECT_EQ(CellSize(), QSize(66, 80));
    // QRect(x, y, w, h): left and top inclusive, x + w and y + h exclusive.
    EXPECT_EQ(FrameRect(), QRect(QPoint(2, 2), QPoint(63, 63)));
    EXPECT_EQ(ImageRect(), QRect(QPoint(5, 5), QPoint(60, 60)));
    EXPECT_EQ(LabelRect(), QRect(QPoint(2, 64), QPoint(63, 77)));
}

TEST_F(ThumbGeometry, FollowsTheValues)
{
    ThumbSizeX = 90;
    ThumbSizeY = 30;
    CellGap = 5; // odd gaps divide down
    FrameWidth = 6;
    LabelHeight = 10;
    EXPECT_EQ(CellSize(), QSize(101, 51));
    EXPECT_EQ(FrameRect(), QRect(2, 2, 96, 36));
    EXPECT_EQ(ImageRect(), QRect(5, 5, 90, 30));
    EXPECT_EQ(LabelRect(), QRect(2, 38, 96, 10));
}

TEST_F(ThumbGeometry, CellsAndIndexesRoundTrip)
{
    struct TCase {
        int Columns, Column, Row, Index;
    };
    const TCase cases[] = {{6, 0, 0, 0}, {6, 5, 0, 5}, {6, 0, 1, 6}, {6, 0, 2, 12}, {1, 0, 7, 7},
                           {7, 3, 4, 31}};
    for (const TCase& c : cases) {
        GridColumns = c.Columns;
        EXPECT_EQ(CellToIndex(c.Column, c.Row), c.Index) << c.Columns << " columns";
        std::int32_t column = -1, row = -1;
        IndexToCell(c.Index, column, row);
        EXPECT_EQ(column, c.Column) << c.Index;
        EXPECT_EQ(row, c.Row) << c.Index;
    }
}

} // namespace
