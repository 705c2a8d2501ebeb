// Places an element's active children in a grid of equal cells, left to
// right and top to bottom from the top-left corner (inside the padding),
// each time the interface lays out: the children's own anchors, pivot,
// size and position are overwritten. Units are canvas units. With
// `columns` 0 the grid takes as many columns as fit the width (at least
// one), so a wider screen shows more per row. With `fitHeight` the
// element's height (sizeDelta.y; its anchors must not stretch vertically)
// follows its rows: the content of a scroll view grows with its list.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiBehaviour.h"

namespace rv {

class GridLayoutGroup : public UiBehaviour {
public:
    GridLayoutGroup() : UiBehaviour(UiKind::Layout) {}

    Vec2 cellSize{300, 300};
    Vec2 spacing{0, 0};
    float paddingLeft = 0;
    float paddingRight = 0;
    float paddingTop = 0;
    float paddingBottom = 0;
    int columns = 0;     // 0: as many as fit
    bool centre = true;  // the columns centred across the width, else from the left
    bool fitHeight = false;

    // Columns used for `children` cells in `width`.
    [[nodiscard]] int ColumnsFor(float width, int children) const;
    // Height the rows of `children` cells need, padding included.
    [[nodiscard]] float HeightFor(float width, int children) const;
    // Where cell `index` goes: its top-left corner from the element's
    // top-left corner (y down is negative).
    [[nodiscard]] Vec2 CellPosition(float width, int children, int index) const;

private:
    friend class UiSystem;
    // Sets the active children's placements for an element `width` wide.
    void Arrange(float width) const;
    [[nodiscard]] int ActiveChildren() const;
};

}  // namespace rv
