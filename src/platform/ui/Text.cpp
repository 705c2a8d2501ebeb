/*
 * Draws a string as textured glyph quads, keeping two cached results: the size the text is drawn
 * at and its glyph layout. LaidOut only settles the size through Fit, so it is known before
 * drawing. Populate calls Refresh, which runs Fit first and lays glyphs out again only if the key
 * or the colour changed, and then adds the outline and the glyphs. Fields are public and set no
 * dirty flag; changes are found by comparing them with the stored keys.
 */
#include "platform/ui/Text.h"

#include "platform/ui/FontLibrary.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiMeshBuilder.h"
#include "platform/ui/Utf8.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

constexpr float kFitSlack = 0.5f;

// Sizes past this are mistakes; they would only make screen-sized glyphs.
constexpr float kLargestSize = 2000;

// NaN, infinity, zero and negatives take the fallback, while a finite 5000 is cut to 2000.
float SaneSize(float v, float fallback) {
    return std::isfinite(v) && v > 0 ? std::min(v, kLargestSize) : fallback;
}

}  // namespace

Text::Key Text::CurrentKey(Vec2 box, float scale) const {
    Key k;
    k.text = text;
    k.fontSize = fontSize;
    k.minSize = minSize;
    k.maxSize = maxSize;
    k.lineSpacing = lineSpacing;
    k.scale = scale;
    k.box = box;
    k.h = horizontalAlign;
    k.v = verticalAlign;
    k.bold = bold;
    k.richText = richText;
    k.wrap = wrap;
    k.bestFit = bestFit;
    // A new generation number makes both cached keys stale, so size and glyphs are redone with the
    // current fonts.
    k.fontGeneration = FontLibrary::Generation();
    return k;
}

// Must compare the same fields that CurrentKey stores; one left out here would keep an outdated
// layout on screen. Colour is absent because it does not alter the size, and Refresh checks it
// separately.
bool Text::Matches(const Key& k, Vec2 box, float scale) const {
    return k.text == text && k.fontSize == fontSize && k.minSize == minSize &&
           k.maxSize == maxSize && k.lineSpacing == lineSpacing && k.scale == scale &&
           k.box == box && k.h == horizontalAlign && k.v == verticalAlign && k.bold == bold &&
           k.richText == richText && k.wrap == wrap && k.bestFit == bestFit &&
           k.fontGeneration == FontLibrary::Generation();
}

TextLayoutSettings Text::Settings(float sizeUnits, float scale) const {
    TextLayoutSettings s;
    // Layout works in pixels. With fontSize 40 fitted down to 20 at scale 2, the font is 40 pixels
    // and tagUnitScale is 2 * 20 / 40 = 1, so <size=60> comes out at 60 pixels, or 30 units.
    s.fontSize = sizeUnits * scale;
    // Sizes in tags shrink and grow with a best-fitted size.
    s.tagUnitScale = scale * sizeUnits / SaneSize(fontSize, sizeUnits);
    s.horizontal = horizontalAlign;
    s.vertical = verticalAlign;
    s.wrap = wrap;
    s.bold = bold;
    s.lineSpacing = SaneSize(lineSpacing, 1);
    s.color = color;
    return s;
}

// Largest whole size in [minSize, maxSize] whose text fits the box.
float Text::FitSize(const std::vector<RichTextRun>& runs, Vec2 box, float scale) const {
    float lo = std::floor(SaneSize(minSize, 1));
    // A maxSize below minSize is raised to it, leaving just one size to try.
    float hi = std::floor(std::max(SaneSize(maxSize, lo), lo));
    auto fits = [&](float size) {
        const Vec2 m = MeasureText(runs, Settings(size, scale), box);
        // Width matters only without wrapping, as wrapped lines are already broken to the box.
        return m.y <= box.y + kFitSlack && (wrap || m.x <= box.x + kFitSlack);
    };
    if (fits(hi)) {
        return hi;
    }
    // Halves the gap between lo and hi, where hi is known not to fit: 10 and 120 try 65 first. lo
    // itself is never tested, so minSize is returned even when the text overflows at it.
    while (hi - lo > 1) {
        const float mid = std::floor((lo + hi) * 0.5f);
        if (fits(mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

float Text::Fit(Vec2 box, float scale) {
    // Stored before the early return because PreferredSize relies on the latest scale even when
    // the size is cached.
    lastScale_ = scale;
    if (hasFit_ && Matches(fitKey_, box, scale)) {
        return fittedSize_;
    }
    fitKey_ = CurrentKey(box, scale);
    hasFit_ = true;
    // Only best fit needs the text parsed and measured here.
    fittedSize_ = bestFit ? FitSize(ParseRichText(DecodeUtf8(text), richText), box, scale)
                          : SaneSize(fontSize, 1);
    return fittedSize_;
}

void Text::LaidOut(const UiRect& rect, float scale) {
    Fit({rect.width, rect.height}, scale);
}

void Text::Refresh(Vec2 box, float scale) {
    const float size = Fit(box, scale);
    // Colour is baked into the glyphs, so a new colour redoes the layout but not the fit.
    if (hasLayout_ && layoutColor_ == color && Matches(key_, box, scale)) {
        return;
    }
    // Fit has just matched or rebuilt fitKey_ for this box and scale, so it can be copied.
    key_ = fitKey_;
    layoutColor_ = color;
    hasLayout_ = true;
    const std::vector<RichTextRun> runs = ParseRichText(DecodeUtf8(text), richText);
    LayoutText(runs, Settings(size, scale), box, layout_);
}

Vec2 Text::PreferredSize() {
    const std::vector<RichTextRun> runs = ParseRichText(DecodeUtf8(text), richText);
    TextLayoutSettings s = Settings(SaneSize(fontSize, 1), lastScale_);
    // With wrapping off the box width plays no part and only '\n' breaks lines, hence the zero
    // box. The size is measured from fontSize even under best fit.
    s.wrap = false;
    return MeasureText(runs, s, Vec2(0)) / lastScale_;
}

void Text::Populate(UiMeshBuilder& mesh, const UiRect& rect, const UiDrawContext& ctx) {
    // Has to come before the outline, which reads layout_ too.
    Refresh({rect.width, rect.height}, ctx.scale);
    const Color& tint = stateTint();
    PopulateOutline(mesh, rect, ctx.scale * outlineWidth);
    for (const LaidOutGlyph& g : layout_.glyphs) {
        // The tint is applied while drawing, so a change of state needs no new layout.
        const Color c = MultiplyColors(g.color, tint);
        if (c.a <= 0) {
            continue;
        }
        // Set for each glyph, since faces and sizes can come from different atlases.
        mesh.SetTexture(g.texture);
        const Vec2 origin(rect.x, rect.y);
        mesh.AddQuad(origin + g.min, origin + g.max, g.uvMin, g.uvMax, c);
    }
}

void Text::PopulateOutline(UiMeshBuilder& mesh, const UiRect& rect, float widthPx) {
    // Written so that a NaN width also draws nothing.
    if (!(widthPx > 0) || outlineColor.a <= 0) {
        return;
    }
    // Eight copies around the glyph: a rim as wide as asked at every angle
    // that matters at text sizes.
    constexpr float kDiagonal = 0.70710678f;
    // The diagonals are scaled by 1/√2, so all eight shifts have the same length.
    const Vec2 around[] = {{1, 0},
                           {-1, 0},
                           {0, 1},
                           {0, -1},
                           {kDiagonal, kDiagonal},
                           {-kDiagonal, kDiagonal},
                           {kDiagonal, -kDiagonal},
                           {-kDiagonal, -kDiagonal}};
    const Color& tint = stateTint();
    const Vec2 origin(rect.x, rect.y);
    for (const LaidOutGlyph& g : layout_.glyphs) {
        const float alpha = MultiplyColors(g.color, tint).a;
        if (alpha <= 0) {
            continue;
        }
        Color rim = outlineColor;
        // Follows the glyph's own fade: a rim alpha of 0.8 on a glyph at 0.5 gives 0.4.
        rim.a *= alpha;
        mesh.SetTexture(g.texture);
        for (const Vec2& d : around) {
            const Vec2 shift = d * widthPx;
            mesh.AddQuad(origin + g.min + shift, origin + g.max + shift, g.uvMin, g.uvMax, rim);
        }
    }
}

}  // namespace rv
