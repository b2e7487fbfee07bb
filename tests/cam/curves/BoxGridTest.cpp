// The grid of boxes finds exactly the boxes a look at every one finds:
// small boxes and points, boxes across the whole extent, boxes that are not
// numbers, and queries inside, across and beyond the extent.

#include "cam/curves/BoxGrid.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace box_grid_test {

TEST(BoxGrid, FindsWhatEveryBoxLookedAtFinds)
{
    std::mt19937 random(87);
    std::uniform_real_distribution<double> place(-100.0, 100.0), size(0.0, 3.0), wide(0.0, 400.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const int count : {0, 1, 7, 500}) {
        std::vector<TGridBox> boxes;
        for (int i = 0; i < count; ++i) {
            const double x = place(random), y = place(random);
            const bool huge = i % 50 == 3;
            boxes.push_back({x, y, x + (huge ? wide(random) : size(random)), y + (i % 5 == 0 ? 0.0 : size(random))});
        }
        if (count > 1)
            boxes[1] = {nan, nan, nan, nan};
        const TBoxGrid grid(boxes);
        std::vector<size_t> found;
        for (int q = 0; q < 300; ++q) {
            const double x = 1.5 * place(random), y = 1.5 * place(random);
            const double reach = q % 10 == 0 ? wide(random) : size(random);
            const TGridBox query = TGridBox{x, y, x, y}.Widened(reach);
            std::vector<size_t> expected;
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].Meets(query))
                    expected.push_back(i);
            grid.Meeting(query, found);
            ASSERT_EQ(found, expected) << count << " boxes, query " << q;
        }
        grid.Meeting({nan, nan, nan, nan}, found);
        EXPECT_TRUE(found.empty());
    }
}

} // namespace box_grid_test
