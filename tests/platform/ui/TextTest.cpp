/*
 * Checks text from line breaking down to the quads that are drawn. The first fixture calls the
 * layout functions directly with a box and settings, and looks at lines, glyph positions and atlas
 * coordinates. The second puts a Text component on a test canvas, where a layout pass settles the
 * font size and building the draw list produces the glyphs. Expected widths are measured with the
 * same font instead of being written down, so the tests hold no numbers tied to one face. Both
 * fixtures use the shared FontLibrary, so a test that changes its font files has to put them back.
 */
#include "UiTestWorld.h"

#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiMeshBuilder.h"
#include "platform/ui/Utf8.h"

#include <algorithm>
#include <string>

namespace rv {
namespace {

// The interface font ships with the build machine (fonts-dejavu-core in scripts/setup).
class TextLayoutTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so tests may use the face without
    // checking for null.
    void SetUp() override {
        ASSERT_NE(FontLibrary::Face(false), nullptr) << "interface font missing";
    }

    TextLayout Lay(const std::string& text, Vec2 box, TextLayoutSettings s = {}) {
        TextLayout out;
        LayoutText(ParseRichText(DecodeUtf8(text)), s, box, out);
        return out;
    }
    // With wrapping off the text stays on one line, so the zero box puts no limit on the width
    // returned. The default size of 40 matches the one Lay uses when no settings are given.
    float Width(const std::string& text, float size = 40) {
        TextLayoutSettings s;
        s.fontSize = size;
        s.wrap = false;
        return MeasureText(ParseRichText(DecodeUtf8(text)), s, Vec2(0)).x;
    }
    // Each line is a half-open range, begin to end, into the characters of the whole layout. An
    // empty line has begin equal to end and gives an empty string.
    static std::vector<std::string> Lines(const TextLayout& t) {
        std::vector<std::string> out;
        for (const TextLine& l : t.lines) {
            std::string s;
            for (size_t i = l.begin; i < l.end; ++i) {
                AppendUtf8(s, t.chars[i]);
            }
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksWordsLongerThanTheBox) {
    // The extra unit keeps rounding from pushing the last word off the line. "hello world" then
    // fits exactly, "again" moves down, and the space at the break belongs to neither line.
    const float w = Width("hello world") + 1;
    EXPECT_EQ(Lines(Lay("hello world again", {w, 500})),
              (std::vector<std::string>{"hello world", "again"}));
    // As wide as the widest single word, so no two words can share a line but none has to be
    // split.
    const float word = std::max({Width("hello"), Width("world"), Width("again")}) + 1;
    EXPECT_EQ(Lines(Lay("hello world again", {word, 500})),
              (std::vector<std::string>{"hello", "world", "again"}));

    // Sixteen letters in a box about six wide need at least three lines. Joining the pieces shows
    // that the split neither drops nor repeats a letter, and the 1.5 below allows half a unit over
    // the box.
    const auto broken = Lines(Lay("abcdefghijklmnop", {Width("abcdef") + 1, 500}));
    ASSERT_GE(broken.size(), 3u);
    std::string joined;
    for (const auto& l : broken) {
        EXPECT_FALSE(l.empty());
        EXPECT_LE(Width(l), Width("abcdef") + 1.5f) << l;
        joined += l;
    }
    EXPECT_EQ(joined, "abcdefghijklmnop");

    TextLayoutSettings noWrap;
    noWrap.wrap = false;
    EXPECT_EQ(Lay("hello world again", {w, 500}, noWrap).lines.size(), 1u);
}

TEST_F(TextLayoutTest, LineBreaksKeepEmptyLinesAndStackDownwards) {
    // Spaces next to an explicit line break are kept, unlike the space where a line wraps. The two
    // breaks in a row make an empty third line, which still takes its full height.
    const TextLayout t = Lay(" END OF \n BALLS\n\nx", {1000, 1000});
    EXPECT_EQ(Lines(t), (std::vector<std::string>{" END OF ", " BALLS", "", "x"}));
    // Y grows upwards, so each later line has a smaller baseline.
    for (size_t i = 1; i < t.lines.size(); ++i) {
        EXPECT_LT(t.lines[i].baseline, t.lines[i - 1].baseline);
    }
    // lineHeight() is relative to the font size, so four lines at size 40 take 4 * lineHeight *
    // 40.
    EXPECT_NEAR(t.size.y, 4 * FontLibrary::Face(false)->lineHeight() * 40, 0.01f);
}

TEST_F(TextLayoutTest, AlignsInsideTheBox) {
    const Vec2 box(600, 300);
    // Bounds of all glyph quads, packed as x = left, y = right, z = bottom, w = top. The starting
    // values are reversed extremes, so the first glyph replaces all four.
    auto extent = [](const TextLayout& t) {
        float lo = 1e9f, hi = -1e9f, bottom = 1e9f, top = -1e9f;
        for (const auto& g : t.glyphs) {
            lo = std::min(lo, g.min.x);
            hi = std::max(hi, g.max.x);
            bottom = std::min(bottom, g.min.y);
            top = std::max(top, g.max.y);
        }
        return Vec4(lo, hi, bottom, top);
    };
    TextLayoutSettings s;
    s.horizontal = HorizontalAlign::Left;
    s.vertical = VerticalAlign::Top;
    const Vec4 leftTop = extent(Lay("Hi", box, s));
    // The box starts at (0, 0) in its bottom left corner, so top means y = 300. The tolerances are
    // needed because alignment places the line, while the quads of "Hi" need not touch its edges.
    EXPECT_NEAR(leftTop.x, 0, 6);
    EXPECT_NEAR(leftTop.w, 300, 12);
    s.horizontal = HorizontalAlign::Right;
    s.vertical = VerticalAlign::Bottom;
    const Vec4 rightBottom = extent(Lay("Hi", box, s));
    EXPECT_NEAR(rightBottom.y, 600, 6);
    EXPECT_NEAR(rightBottom.z, 0, 14);
    s.horizontal = HorizontalAlign::Center;
    s.vertical = VerticalAlign::Middle;
    const Vec4 centre = extent(Lay("Hi", box, s));
    EXPECT_NEAR((centre.x + centre.y) / 2, 300, 4);
    EXPECT_NEAR((centre.z + centre.w) / 2, 150, 12);
}

TEST_F(TextLayoutTest, AccentedLettersHaveTheirOwnGlyphs) {
    for (char32_t c : std::u32string(U"\u00E3\u00E7\u00E9\u00F1\u00A1\u00BF\u00C1\u00FA")) {
        EXPECT_TRUE(IsBakedCharacter(c));
    }
    EXPECT_FALSE(IsBakedCharacter(U'\u4E2D'));
    const TextLayout t = Lay("ãçéñ¡¿?", {1000, 200});
    ASSERT_EQ(t.glyphs.size(), 7u);
    const LaidOutGlyph& question = t.glyphs.back();
    // Equal uvMin means the same picture in the atlas. A letter that had fallen back to "?" would
    // match the last glyph, which the loop leaves out because it is the "?" itself.
    for (size_t i = 0; i + 1 < t.glyphs.size(); ++i) {
        EXPECT_NE(t.glyphs[i].uvMin, question.uvMin) << i;
    }
    // Characters outside the atlas still take room, drawn as "?".
    const TextLayout other = Lay("\u4E2D", {1000, 200});
    ASSERT_EQ(other.glyphs.size(), 1u);
    EXPECT_EQ(other.glyphs[0].uvMin, question.uvMin);
}

TEST_F(TextLayoutTest, MarkUpChangesFaceColourAndSize) {
    const TextLayout t = Lay("A<b>A</b><color=red>A</color><size=80>A</size>", {2000, 500});
    ASSERT_EQ(t.glyphs.size(), 4u);
    // When both styles resolve to the same face there is no second atlas to tell apart, so the
    // check applies only if they differ.
    if (FontLibrary::Face(true) != FontLibrary::Face(false)) {
        EXPECT_NE(t.glyphs[1].texture, t.glyphs[0].texture);  // the bold atlas
    }
    EXPECT_EQ(t.glyphs[2].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(t.glyphs[0].color, (Color{1, 1, 1, 1}));
    const float h0 = t.glyphs[0].max.y - t.glyphs[0].min.y;
    const float h3 = t.glyphs[3].max.y - t.glyphs[3].min.y;
    // Size 80 against the default 40 gives a ratio of 2. The slack covers quad heights that don't
    // scale exactly.
    EXPECT_NEAR(h3 / h0, 2.0f, 0.15f);
}

TEST_F(TextLayoutTest, AtlasesAreBakedPerSizeBucket) {
    Font* f = FontLibrary::Face(false);
    // A requested size is rounded up to a bucket, 33 to 40 for example, and anything beyond the
    // largest is held at 128.
    EXPECT_EQ(Font::BucketFor(10), 12);
    EXPECT_EQ(Font::BucketFor(33), 40);
    EXPECT_EQ(Font::BucketFor(1000), 128);
    // Addresses are compared because sizes in one bucket must share a single atlas object: 30 and
    // 32 do, 48 does not.
    const GlyphAtlas& a = f->AtlasFor(30);
    EXPECT_EQ(&a, &f->AtlasFor(32));
    EXPECT_NE(&a, &f->AtlasFor(48));
    const UiTexture& tex = a.texture();
    EXPECT_EQ(tex.rgba.size(), static_cast<size_t>(tex.width * tex.height * 4));
    // 'W' has ink: some texel inside its box is opaque.
    const BakedGlyph& g = a.Glyph(U'W');
    int inked = 0;
    // Atlas coordinates are fractions of the texture, so multiplying by its width and height gives
    // back the texel box of the glyph.
    for (int y = static_cast<int>(g.uvMin.y * tex.height); y < g.uvMax.y * tex.height; ++y) {
        for (int x = static_cast<int>(g.uvMin.x * tex.width); x < g.uvMax.x * tex.width; ++x) {
            // Four bytes per texel with alpha last. In a texture 256 wide, row 2 and column 5 read
            // byte (2 * 256 + 5) * 4 + 3 = 2071. The comparison adds 1 for each nearly opaque
            // texel.
            inked += tex.rgba[(static_cast<size_t>(y) * tex.width + x) * 4 + 3] > 200;
        }
    }
    EXPECT_GT(inked, 10);
}

// Inside rv, testing::UiTest names rv::testing, while ::testing with the leading colons is
// GoogleTest.
class TextElementTest : public testing::UiTest {
protected:
    Text* MakeText(const char* s, Vec2 size) {
        auto* t = Element("text", {0.5f, 0.5f}, size)->AddComponent<Text>(s);
        return t;
    }
};

TEST_F(TextElementTest, BestFitPicksTheLargestSizeThatFits) {
    Text* t = MakeText("a fairly long line of words that must wrap", {400, 120});
    t->bestFit = true;
    t->minSize = 10;
    t->maxSize = 200;
    ui.BuildDrawList();
    const float fitted = t->fittedSize();
    EXPECT_LT(fitted, 200);
    EXPECT_GE(fitted, 10);
    EXPECT_LE(t->layout().size.y, 120.5f);
    // One size up would not fit.
    TextLayoutSettings s;
    s.fontSize = fitted + 1;
    EXPECT_GT(MeasureText(ParseRichText(DecodeUtf8(t->text)), s, {400, 120}).y, 120.5f);

    // A short word is limited by the height of one line.
    t->text = "ok";
    // Changing the text is enough: the next build fits it again without any call on the component.
    ui.BuildDrawList();
    const float lineHeight = FontLibrary::Face(false)->lineHeight();
    EXPECT_LE(t->fittedSize() * lineHeight, 120.5f);
    EXPECT_GT((t->fittedSize() + 1) * lineHeight, 120.5f);
}

TEST_F(TextElementTest, LayoutAloneKnowsTheFittedSizeAndDrawingAgrees) {
    Text* t = MakeText("a fairly long line of words that must wrap", {400, 120});
    t->bestFit = true;
    t->maxSize = 200;
    // Layout settles the size only. Glyphs come with BuildDrawList, so code that needs just the
    // size can read it earlier in the frame.
    ui.Layout();
    const float fitted = t->fittedSize();
    EXPECT_LT(fitted, 200);
    EXPECT_TRUE(t->layout().glyphs.empty()) << "no glyphs are laid out until drawn";

    t->text = "ok";
    ui.Layout();
    EXPECT_GT(t->fittedSize(), fitted) << "a new text is fitted again";
    ui.BuildDrawList();
    const float drawnAt = t->fittedSize();
    const float lineHeight = FontLibrary::Face(false)->lineHeight();
    EXPECT_NEAR(t->layout().size.y, drawnAt * lineHeight, 1) << "drawn at the fitted size";

    // A colour reshapes no size, but the glyphs take it.
    t->color = {0, 1, 0, 1};
    ui.BuildDrawList();
    EXPECT_EQ(t->fittedSize(), drawnAt);
    ASSERT_FALSE(t->layout().glyphs.empty());
    EXPECT_EQ(t->layout().glyphs[0].color.g, 1);
    EXPECT_EQ(t->layout().glyphs[0].color.r, 0);
}

TEST_F(TextElementTest, ScalesWithTheCanvasAndRedoesLayoutOnlyWhenNeeded) {
    Text* t = MakeText("Level 3", {800, 200});
    t->fontSize = 80;
    ui.BuildDrawList();
    const float wide = t->layout().size.x;
    // The address of the glyph array serves as a mark of the cached layout: a rebuild into a new
    // buffer would move it.
    const LaidOutGlyph* first = t->layout().glyphs.data();
    ui.BuildDrawList();
    EXPECT_EQ(t->layout().glyphs.data(), first);  // cached

    // Half of the 1080x1920 set by the fixture, so one canvas unit is now half a pixel. The layout
    // is in pixels and halves, while PreferredSize is in canvas units and stays.
    Screen::Set(540, 960);
    ui.Layout();
    ui.BuildDrawList();
    EXPECT_NEAR(t->layout().size.x, wide / 2, 2);
    EXPECT_NEAR(t->PreferredSize().x, wide, 4);  // canvas units
}

TEST_F(TextElementTest, DisabledTextIsNotDrawnButKeepsItsObject) {
    Text* t = MakeText("Shots 12", {800, 200});
    ui.BuildDrawList();
    // Each glyph is a quad of two triangles, hence six indices. The space adds none.
    EXPECT_EQ(ui.DrawList().indices.size(), 7u * 6u);  // "Shots" + "12": seven glyphs
    t->SetEnabled(false);
    ui.BuildDrawList();
    EXPECT_TRUE(ui.DrawList().indices.empty());
    EXPECT_TRUE(t->gameObject()->activeInHierarchy());
}

TEST_F(TextElementTest, AMissingFontDrawsNothingAndSaysSo) {
    std::vector<std::string> errors;
    const int listener = log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) {
            // The line arrives as a view, so it is copied into a string that the checks below can
            // read later.
            errors.emplace_back(line);
        }
    });
    // The font choice belongs to the shared library, not to one Text, so it affects every element
    // and outlasts the component.
    FontLibrary::UseFiles("/nonexistent/NoSuchFont.ttf", {});
    Text* t = MakeText("<b>Score</b> 00100", {800, 200});
    Frame();
    EXPECT_TRUE(ui.DrawList().indices.empty());
    EXPECT_TRUE(t->layout().fontMissing);
    EXPECT_EQ(t->PreferredSize(), Vec2(0));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("no font"), std::string::npos);

    // Empty names bring back a usable font. The same Text draws again on the next frame, so a
    // missing font is not remembered for good.
    FontLibrary::UseFiles({}, {});
    Frame();
    EXPECT_FALSE(ui.DrawList().indices.empty());
    log::RemoveListener(listener);
}

TEST_F(TextElementTest, GarbageTextNeverBreaksLayout) {
    Text* t = MakeText("", {300, 100});
    t->bestFit = true;
    const char* samples[] = {"\xFF\xFE<b><color=#",
                             "<size=99999>x</size>",
                             "\n\n\n\n",
                             "<b><b><b></b>\t\r\x01",
                             "a\xE2\x82",
                             "<size=1e9>x",
                             "\xC3\xA7<color=red><size=12>\xC3</color>"};
    for (const char* s : samples) {
        t->text = s;
        ui.BuildDrawList();
        // One NaN or infinite coordinate is enough to fail, whichever step of fitting or layout
        // let it through.
        for (const UiVertex& v : ui.DrawList().vertices) {
            EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y)) << s;
        }
    }
    // Best fit is still on, so the negative size and the NaN spacing go through fitting as well.
    // Something must still be drawn, so finite coordinates alone are not enough.
    t->fontSize = -5;
    t->lineSpacing = NAN;
    t->text = "still fine";
    ui.BuildDrawList();
    EXPECT_FALSE(ui.DrawList().indices.empty());
}

}  // namespace
}  // namespace rv
