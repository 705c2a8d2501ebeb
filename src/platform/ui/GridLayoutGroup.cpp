/*
 * Places the active children in equal cells, row by row from the top left. Arrange counts the
 * children, then asks CellPosition about each one that has a RectTransform. CellPosition and
 * HeightFor both take the column count from ColumnsFor, so the height fits the rows laid out as
 * long as both get the same width and child count.
 */
#include "platform/ui/GridLayoutGroup.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace rv {

int GridLayoutGroup::ColumnsFor(float width, int children) const {
    if (columns > 0) {
        return columns;
    }
    const float step = cellSize.x + spacing.x;
    // A row of n cells has only n - 1 gaps, so one spacing is added back: width 320, cells of 100
    // and spacing 10 give 330 / 110 = 3.
    const float room = width - paddingLeft - paddingRight + spacing.x;
    int fit = step > 0 && std::isfinite(room) ? static_cast<int>(std::floor(room / step)) : 1;
    fit = std::max(1, fit);
    return children > 0 ? std::min(fit, children) : fit;
}

float GridLayoutGroup::HeightFor(float width, int children) const {
    const int cols = ColumnsFor(width, children);
    // Rounds up: 7 children in 3 columns give 9 / 3 = 3 rows.
    const int rows = (std::max(0, children) + cols - 1) / cols;
    const float cells =
        rows > 0 ? static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y
                 : 0.0f;
    return paddingTop + cells + paddingBottom;
}

Vec2 GridLayoutGroup::CellPosition(float width, int children, int index) const {
    const int cols = ColumnsFor(width, children);
    const int col = index % cols, row = index / cols;
    float left = paddingLeft;
    if (centre) {
        // Only occupied columns count toward the centred span: two cells of 100 with spacing 10 in
        // a width of 320 start at 55.
        const int used = std::min(cols, std::max(1, children));
        const float span =
            static_cast<float>(used) * cellSize.x + static_cast<float>(used - 1) * spacing.x;
        left += std::max(0.0f, (width - paddingLeft - paddingRight - span) / 2);
    }
    return {left + static_cast<float>(col) * (cellSize.x + spacing.x),
            -(paddingTop + static_cast<float>(row) * (cellSize.y + spacing.y))};
}

int GridLayoutGroup::ActiveChildren() const {
    int n = 0;
    for (Transform* child : transform()->children()) {
        n += child->gameObject()->activeSelf() ? 1 : 0;
    }
    return n;
}

void GridLayoutGroup::Arrange(float width) const {
    const int n = ActiveChildren();
    int i = 0;
    for (Transform* child : transform()->children()) {
        GameObject* o = child->gameObject();
        if (!o->activeSelf()) {
            continue;
        }
        // Counted before the RectTransform check, so a child without one still takes up a cell, in
        // step with ActiveChildren.
        const int index = i++;
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt) {
            continue;
        }
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->sizeDelta = cellSize;
        rt->anchoredPosition = CellPosition(width, n, index);
        rt->landscape.reset();
    }
}

}  // namespace rv
