// Places the characters of styled runs in a box: line breaks on '\n', word
// wrap at spaces (a word wider than the box breaks between letters), line
// height from the font, alignment left/centre/right × top/middle/bottom.
// Units are pixels; the box's origin is its bottom-left corner, y up. Text
// that does not fit the box's height overflows it (best fit is done by the
// caller, with Measure).
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiDrawList.h"

#include <string>
#include <vector>

namespace rv {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextLayoutSettings {
    float fontSize = 40;     // pixels
    float tagUnitScale = 1;  // pixels per unit of <size=N>
    HorizontalAlign horizontal = HorizontalAlign::Center;
    VerticalAlign vertical = VerticalAlign::Middle;
    bool wrap = true;
    bool bold = false;  // the whole text in the bold face
    float lineSpacing = 1;
    Color color{1, 1, 1, 1};  // of runs without a colour tag; its alpha also fades tagged runs
};

struct LaidOutGlyph {
    Vec2 min{0}, max{0};
    Vec2 uvMin{0}, uvMax{0};
    Color color;
    const UiTexture* texture = nullptr;
};

struct TextLine {
    size_t begin = 0, end = 0;  // range of `chars`, without the line break
    float width = 0;            // without trailing spaces
    float baseline = 0;
};

struct TextLayout {
    std::u32string chars;  // the characters after mark-up
    std::vector<LaidOutGlyph> glyphs;
    std::vector<TextLine> lines;
    Vec2 size{0};  // extent of the text block
    bool fontMissing = false;

    void Clear() {
        chars.clear();
        glyphs.clear();
        lines.clear();
        size = Vec2(0);
        fontMissing = false;
    }
};

void LayoutText(const std::vector<RichTextRun>& runs, const TextLayoutSettings& settings, Vec2 box,
                TextLayout& out);
// Like LayoutText without producing glyphs: the block size, for fitting.
[[nodiscard]] Vec2 MeasureText(const std::vector<RichTextRun>& runs,
                               const TextLayoutSettings& settings, Vec2 box);

}  // namespace rv
