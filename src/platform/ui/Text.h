// A text element drawn with the interface font (see FontLibrary). UTF-8
// text; '\n' breaks lines; words wrap inside the rect when `wrap` is set;
// rich-text mark-up (<b>, <color=...>, <size=N>, see RichText.h) unless
// `richText` is false. fontSize is in canvas units. With bestFit the size is
// the largest between minSize and maxSize at which the text fits the rect.
// Texts take no touches unless raycastTarget is set. Layout is cached and
// redone only when something that shapes it changes.
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

#include <string>
#include <vector>

namespace rv {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    explicit Text(std::string initial) : Text() { text = std::move(initial); }

    std::string text;
    float fontSize = 40;
    bool bold = false;
    HorizontalAlign horizontalAlign = HorizontalAlign::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool richText = true;
    bool wrap = true;
    float lineSpacing = 1;
    bool bestFit = false;
    float minSize = 10;
    float maxSize = 120;
    // A rim drawn around every glyph, under it, so the text reads over any
    // background. Canvas units; a zero width or a clear colour draws none.
    // The rim fades with the text.
    Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;

    void SetText(std::string value) { text = std::move(value); }

    // The latest glyph layout (layout pixels relative to the rect's
    // bottom-left), made when the text is drawn.
    [[nodiscard]] const TextLayout& layout() const { return layout_; }
    // Size in canvas units the text is drawn at for the latest layout of its
    // rect (differs from fontSize under best fit); known without drawing.
    [[nodiscard]] float fittedSize() const { return fittedSize_; }
    // Size of the text on one line per '\n', canvas units, for the latest scale.
    [[nodiscard]] Vec2 PreferredSize();

    // Lays the text out for a box of `box` pixels at `scale` pixels per unit.
    void Refresh(Vec2 box, float scale);
    // The size (canvas units) for that box and scale, measured without
    // laying glyphs out and kept until something that shapes it changes.
    float Fit(Vec2 box, float scale);
    void Populate(UiMeshBuilder& mesh, const UiRect& rect, const UiDrawContext& ctx) override;
    void LaidOut(const UiRect& rect, float scale) override;

private:
    // What shapes the text's size; with its colour, what shapes its glyphs.
    struct Key {
        std::string text;
        float fontSize = 0, minSize = 0, maxSize = 0, lineSpacing = 0, scale = 0;
        Vec2 box{0};
        HorizontalAlign h = HorizontalAlign::Center;
        VerticalAlign v = VerticalAlign::Middle;
        bool bold = false, richText = false, wrap = false, bestFit = false;
        int fontGeneration = -1;
        bool operator==(const Key&) const = default;
    };
    void PopulateOutline(UiMeshBuilder& mesh, const UiRect& rect, float widthPx);
    // Compared in place: a copy of the text every frame would allocate.
    [[nodiscard]] bool Matches(const Key& k, Vec2 box, float scale) const;
    [[nodiscard]] Key CurrentKey(Vec2 box, float scale) const;
    [[nodiscard]] TextLayoutSettings Settings(float sizeUnits, float scale) const;
    [[nodiscard]] float FitSize(const std::vector<RichTextRun>& runs, Vec2 box, float scale) const;

    Key key_;
    Color layoutColor_;
    bool hasLayout_ = false;
    TextLayout layout_;
    Key fitKey_;
    bool hasFit_ = false;
    float fittedSize_ = 0;
    float lastScale_ = 1;
};

}  // namespace rv
