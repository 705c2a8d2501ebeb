/*
 * Turns styled runs into positioned glyph quads, or just into a size. BuildItems flattens the runs
 * into one item per kept character, BreakLines cuts the items into lines, and PlaceLines gives
 * each line a baseline and adds up the block. LayoutText then has EmitGlyphs write the quads,
 * while MeasureText stops before that, so both agree on the size. Everything is in pixels with y
 * growing upwards from the bottom of the box.
 */
#include "platform/ui/TextLayout.h"

#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"

#include <algorithm>

namespace rv {
namespace {

// Slack for float sums, so text measured to fit a box still fits it.
constexpr float kFitSlack = 0.5f;

// One kept character. TextLine's begin and end are indexes into the list of these, and advance
// includes the kerning towards the next character.
struct Item {
    char32_t c = 0;
    Font* font = nullptr;
    float size = 0;
    float advance = 0;
    Color color;
};

bool IsBreakableSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

// A tag's colour replaces the base colour, but its alpha is multiplied by the base's, so coloured
// words fade along with the rest.
Color RunColor(const RichTextStyle& style, const Color& base) {
    if (!style.hasColor) {
        return base;
    }
    Color c = style.color;
    c.a *= base.a;
    return c;
}

// Characters with their face, size and advance; false when no font exists.
bool BuildItems(const std::vector<RichTextRun>& runs, const TextLayoutSettings& s,
                std::vector<Item>& items, std::u32string* chars) {
    items.clear();
    Font* regular = FontLibrary::Face(false);
    if (!regular) {
        return false;
    }
    Font* bold = FontLibrary::Face(true);
    for (const RichTextRun& run : runs) {
        Font* font = run.style.bold || s.bold ? bold : regular;
        // A run size of 0 means no size tag is open, so the element's own size applies.
        const float size = run.style.size > 0 ? run.style.size * s.tagUnitScale : s.fontSize;
        const Color color = RunColor(run.style, s.color);
        for (char32_t c : run.text) {
            if (c == U'\r') {
                continue;
            }
            // Other control characters are dropped. A newline stays as an item of no width for
            // BreakLines to find, and a tab is as wide as four spaces.
            if (c != U'\n' && c != U'\t' && c < 0x20) {
                continue;
            }
            Item it{c, font, size, 0, color};
            if (c == U'\t') {
                it.advance = 4 * font->AtlasFor(size).Glyph(U' ').advance;
            } else if (c != U'\n') {
                it.advance = font->AtlasFor(size).Glyph(c).advance;
            }
            // The advance read from the atlas belongs to the bucket size, so it is scaled to the
            // real one: a bucket of 32 used for size 40 would widen it by 1.25.
            it.advance *= size / Font::BucketFor(size);
            if (!items.empty()) {
                const Item& prev = items.back();
                // Kerning widens or narrows the previous item, whose advance is already scaled.
                // Pairs that differ in face or size, or that touch a newline, get none.
                if (prev.font == font && prev.size == size && c != U'\n' && prev.c != U'\n') {
                    items.back().advance += font->Kerning(prev.c, c) * size;
                }
            }
            items.push_back(it);
            // Filled in step with items, so one index serves both lists.
            if (chars) {
                chars->push_back(c);
            }
        }
    }
    return true;
}

float LineWidth(const std::vector<Item>& items, size_t begin, size_t end) {
    // Spaces at the end do not count towards the width; otherwise centred and right-aligned lines
    // would sit off to the left.
    while (end > begin && IsBreakableSpace(items[end - 1].c)) {
        --end;
    }
    float w = 0;
    for (size_t i = begin; i < end; ++i) {
        w += items[i].advance;
    }
    return w;
}

// Greedy breaking: a line is filled until a character overflows, then cut at its last space, or
// inside the word if it has none.
void BreakLines(const std::vector<Item>& items, const TextLayoutSettings& s, float maxWidth,
                std::vector<TextLine>& lines) {
    lines.clear();
    size_t start = 0;
    size_t lastSpace = SIZE_MAX;
    float x = 0;
    // end is exclusive and next starts the following line, so a gap between them drops the newline
    // or space that caused the break.
    auto close = [&](size_t end, size_t next) {
        lines.push_back({start, end, LineWidth(items, start, end), 0});
        start = next;
        lastSpace = SIZE_MAX;
        x = 0;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.c == U'\n') {
            close(i, i + 1);
            continue;
        }
        const bool overflows = s.wrap && x + it.advance > maxWidth + kFitSlack;
        // Requiring i > start leaves at least one character on each wrapped line, however narrow
        // the box. A space never forces a break and may hang over the edge.
        if (overflows && i > start && !IsBreakableSpace(it.c)) {
            if (lastSpace != SIZE_MAX) {
                // With advances of 10 and a width of 40, "ab cd" overflows at the d. The line "ab"
                // closes, the next starts at c, and x is summed again to 10 before the d is added.
                const size_t wordStart = lastSpace + 1;
                close(lastSpace, wordStart);
                for (size_t k = wordStart; k < i; ++k) {
                    x += items[k].advance;
                }
            } else {
                // There is no space to cut at, so the word is split just before this character,
                // which opens the next line.
                close(i, i);
            }
        }
        x += it.advance;
        if (IsBreakableSpace(it.c)) {
            lastSpace = i;
        }
    }
    // Runs even with nothing left over, so empty text has one empty line and a final '\n' adds
    // another.
    close(items.size(), items.size());
}

struct LineMetrics {
    float ascent = 0, height = 0;
};

LineMetrics MetricsOf(const std::vector<Item>& items, const TextLine& line,
                      const TextLayoutSettings& s) {
    LineMetrics m;
    Font* base = FontLibrary::Face(s.bold);
    // An empty line keeps the height of the element's size.
    if (line.begin == line.end) {
        m.ascent = base->ascent() * s.fontSize;
        m.height = base->lineHeight() * s.fontSize * s.lineSpacing;
        return m;
    }
    for (size_t i = line.begin; i < line.end; ++i) {
        const Item& it = items[i];
        // The tallest item decides, so one enlarged word makes room for itself across the whole
        // line. Spacing stretches the height but not the ascent.
        m.ascent = std::max(m.ascent, it.font->ascent() * it.size);
        m.height = std::max(m.height, it.font->lineHeight() * it.size * s.lineSpacing);
    }
    return m;
}

// Sets each line's baseline; returns the block size.
Vec2 PlaceLines(const std::vector<Item>& items, const TextLayoutSettings& s, Vec2 box,
                std::vector<TextLine>& lines) {
    std::vector<LineMetrics> metrics;
    metrics.reserve(lines.size());
    float height = 0, width = 0;
    for (const TextLine& line : lines) {
        metrics.push_back(MetricsOf(items, line, s));
        height += metrics.back().height;
        width = std::max(width, line.width);
    }
    // Finds the top edge of the block. In a box 100 high, a block of 40 starts at 100 for top, 70
    // for middle and 40 for bottom.
    float top = box.y;
    if (s.vertical == VerticalAlign::Middle) {
        top = (box.y + height) * 0.5f;
    } else if (s.vertical == VerticalAlign::Bottom) {
        top = height;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // The baseline lies one ascent below the line's top, and the next line starts a full
        // height further down.
        lines[i].baseline = top - metrics[i].ascent;
        top -= metrics[i].height;
    }
    return {width, height};
}

float LineStart(const TextLine& line, const TextLayoutSettings& s, float boxWidth) {
    switch (s.horizontal) {
        case HorizontalAlign::Left:
            return 0;
        case HorizontalAlign::Center:
            // A line wider than the box gets a negative start and sticks out equally on both
            // sides.
            return (boxWidth - line.width) * 0.5f;
        case HorizontalAlign::Right:
            return boxWidth - line.width;
    }
    return 0;
}

void EmitGlyphs(const std::vector<Item>& items, const TextLayoutSettings& s, float boxWidth,
                TextLayout& out) {
    for (const TextLine& line : out.lines) {
        float x = LineStart(line, s, boxWidth);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Item& it = items[i];
            // Spaces draw no quad, but their advance still moves the pen below.
            if (!IsBreakableSpace(it.c) && it.c != U'\u00A0') {
                const GlyphAtlas& atlas = it.font->AtlasFor(it.size);
                const BakedGlyph& g = atlas.Glyph(it.c);
                // Glyph boxes are in the atlas's baked pixels, so they are scaled to the item's
                // size.
                const float k = it.size / atlas.pixelSize();
                if (g.max.x > g.min.x && g.max.y > g.min.y) {
                    const Vec2 pen(x, line.baseline);
                    // The glyph holds a pointer to the atlas texture, which therefore has to
                    // outlive the layout.
                    out.glyphs.push_back({pen + g.min * k, pen + g.max * k, g.uvMin, g.uvMax,
                                          it.color, &atlas.texture()});
                }
            }
            x += it.advance;
        }
    }
}

}  // namespace

void LayoutText(const std::vector<RichTextRun>& runs, const TextLayoutSettings& settings, Vec2 box,
                TextLayout& out) {
    out.Clear();
    std::vector<Item> items;
    if (!BuildItems(runs, settings, items, &out.chars)) {
        // Flags the failure and leaves the cleared result without lines or glyphs.
        out.fontMissing = true;
        return;
    }
    // The order matters: PlaceLines needs the line widths set here, and EmitGlyphs needs the
    // baselines.
    BreakLines(items, settings, box.x, out.lines);
    out.size = PlaceLines(items, settings, box, out.lines);
    EmitGlyphs(items, settings, box.x, out);
}

Vec2 MeasureText(const std::vector<RichTextRun>& runs, const TextLayoutSettings& settings,
                 Vec2 box) {
    std::vector<Item> items;
    // Without a font the size is zero, and no flag tells that apart from text that takes no room.
    if (!BuildItems(runs, settings, items, nullptr)) {
        return Vec2(0);
    }
    std::vector<TextLine> lines;
    BreakLines(items, settings, box.x, lines);
    return PlaceLines(items, settings, box, lines);
}

}  // namespace rv
