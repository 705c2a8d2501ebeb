#include "UiTestWorld.h"

#include "platform/ui/GridLayoutGroup.h"

namespace rv::testing {
namespace {

TEST(GridLayoutGroupMath, ColumnsRowsAndCells) {
    GridLayoutGroup grid;
    grid.cellSize = {300, 200};
    grid.spacing = {20, 10};
    grid.paddingLeft = grid.paddingRight = 40;
    grid.paddingTop = 30;
    grid.paddingBottom = 50;
    grid.centre = false;
    struct Case {
        int columns;
        float width;
        int children;
        int usedColumns;
        float height;
    };
    const Case cases[] = {
        {0, 1040, 10, 3, 30 + 4 * 200 + 3 * 10 + 50},  // 3 x 300 + 2 x 20 = 940 fits 960
        {0, 1020, 10, 3, 30 + 4 * 200 + 3 * 10 + 50},
        {0, 1019, 10, 2, 30 + 5 * 200 + 4 * 10 + 50},
        {0, 100, 3, 1, 30 + 3 * 200 + 2 * 10 + 50},  // never fewer than one column
        {0, 1040, 2, 2, 30 + 200 + 50},              // no more columns than cells
        {4, 500, 9, 4, 30 + 3 * 200 + 2 * 10 + 50},  // fixed count, whatever the width
        {0, 1040, 0, 3, 30 + 50},
    };
    for (const Case& c : cases) {
        grid.columns = c.columns;
        EXPECT_EQ(grid.ColumnsFor(c.width, c.children), c.usedColumns)
            << c.width << " wide, " << c.children << " cells";
        EXPECT_FLOAT_EQ(grid.HeightFor(c.width, c.children), c.height);
    }
    grid.columns = 0;
    EXPECT_EQ(grid.CellPosition(1040, 10, 0), Vec2(40, -30));
    EXPECT_EQ(grid.CellPosition(1040, 10, 2), Vec2(40 + 2 * 320, -30));
    EXPECT_EQ(grid.CellPosition(1040, 10, 4), Vec2(40 + 320, -(30 + 210)));
    grid.centre = true;  // 940 of 960 used: 10 either side
    EXPECT_EQ(grid.CellPosition(1040, 10, 0), Vec2(50, -30));
}

class GridLayoutGroupTest : public UiTest {};

TEST_F(GridLayoutGroupTest, PlacesActiveChildrenAndFitsItsHeight) {
    GameObject* list = Element("List", {0.5f, 1}, {1000, 0});
    list->GetComponent<RectTransform>()->pivot = {0.5f, 1};
    auto* grid = list->AddComponent<GridLayoutGroup>();
    grid->cellSize = {300, 300};
    grid->spacing = {50, 50};
    grid->fitHeight = true;
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i) {
        cells.push_back(Element("Cell", {0.5f, 0.5f}, {10, 10}, Vec2(0), list));
    }
    cells[1]->SetActive(false);  // a hidden child leaves no gap
    Frame();
    // 4 cells, 3 a row of 1000: two rows, 650 high; the list hangs from the top.
    const UiRect& r = list->GetComponent<RectTransform>()->rect();
    ExpectRect(r, 40, 1920 - 650, 1000, 650);
    // 3 x 300 + 2 x 50 = 1000: no room left to centre.
    ExpectRect(cells[0]->GetComponent<RectTransform>()->rect(), 40, 1920 - 300, 300, 300);
    ExpectRect(cells[2]->GetComponent<RectTransform>()->rect(), 390, 1920 - 300, 300, 300);
    ExpectRect(cells[4]->GetComponent<RectTransform>()->rect(), 40, 1920 - 650, 300, 300);

    // A wider screen holds more a row.
    Screen::Set(1920, 1080, 160);
    list->GetComponent<RectTransform>()->sizeDelta.x = 1700;
    Frame();
    const float top = cells[0]->GetComponent<RectTransform>()->rect().y;
    for (int i : {2, 3, 4}) {
        EXPECT_FLOAT_EQ(cells[i]->GetComponent<RectTransform>()->rect().y, top) << "cell " << i;
    }
    EXPECT_EQ(grid->ColumnsFor(1700, 4), 4);
}

}  // namespace
}  // namespace rv::testing
