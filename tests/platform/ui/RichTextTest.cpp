/*
 * Feeds marked-up strings to the rich text parser and compares the styled runs that come back with
 * a table of expected ones. Every input is decoded from UTF-8 to code points before parsing, and
 * run texts are encoded back to UTF-8 for comparing and printing. Separate tests pin the colour
 * values, the switch that turns mark-up off, and the decoder's answer to malformed bytes. A
 * pseudo-random test then checks that characters vanish only together with a tag.
 */
#include "platform/ui/RichText.h"
#include "platform/ui/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv {
namespace {

// The defaults describe an unstyled run, so {"plain"} also demands no bold, no colour and size 0.
// A size of 0 means that no size tag applies.
struct ExpectedRun {
    std::string text;
    bool bold = false;
    const char* color = nullptr;  // as ParseColor reads it, or none
    float size = 0;
};

struct Case {
    const char* markup;
    std::vector<ExpectedRun> runs;
};

std::string Utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        AppendUtf8(out, c);
    }
    return out;
}

// GoogleTest finds this through the namespace of Case, so the two must stay together. It makes a
// failing table entry show its mark-up instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.markup << '"';
}

class RichTextParsing : public ::testing::TestWithParam<Case> {};

TEST_P(RichTextParsing, ReadsRunsAndShowsWhatIsNotMarkUp) {
    const Case& c = GetParam();
    const auto runs = ParseRichText(DecodeUtf8(c.markup));
    // This must stop the test on a mismatch, because the loop below indexes c.runs with the
    // parser's run count.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.markup;
    for (size_t i = 0; i < runs.size(); ++i) {
        const ExpectedRun& want = c.runs[i];
        EXPECT_EQ(Utf8(runs[i].text), want.text) << c.markup;
        EXPECT_EQ(runs[i].style.bold, want.bold) << c.markup;
        EXPECT_EQ(runs[i].style.hasColor, want.color != nullptr) << c.markup;
        // The expected colour goes through ParseColor as well, so this checks only that the tag's
        // value reached the run. The colour numbers themselves are pinned in ColourNames.
        if (want.color) {
            Color expected;
            ASSERT_TRUE(ParseColor(want.color, expected));
            EXPECT_EQ(runs[i].style.color, expected) << c.markup;
        }
        EXPECT_EQ(runs[i].style.size, want.size) << c.markup;
    }
}

// Each entry pairs mark-up with its complete list of runs, and empty mark-up gives no run at all.
// A tag that can't be applied stays in the text, yet parsing carries on right after its '<'. In
// "<<b>>" the first '<' is text, "<b>" turns bold on, and the last '>' becomes a bold run of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Table, RichTextParsing,
    ::testing::Values(Case{"plain", {{"plain"}}}, Case{"", {}},
                      Case{"<b>bold</b> text", {{"bold", true}, {" text"}}},
                      Case{"<B>x</B>", {{"x", true}}},
                      Case{"<color=red>r</color>g", {{"r", false, "red"}, {"g"}}},
                      Case{"<color=#00FF0080>half</color>", {{"half", false, "#00ff0080"}}},
                      Case{"<color=\"yellow\">y</color>", {{"y", false, "yellow"}}},
                      Case{"<size=60>big</size>", {{"big", false, nullptr, 60}}},
                      // Nesting, inner tags winning and outer ones resuming.
                      Case{"<b><color=blue>bb</color>b</b>", {{"bb", true, "blue"}, {"b", true}}},
                      Case{"<color=red>a<color=#0000FF>b</color>c</color>",
                           {{"a", false, "red"}, {"b", false, "blue"}, {"c", false, "red"}}},
                      Case{"<size=20><b>s</b></size>", {{"s", true, nullptr, 20}}},
                      // Left open: runs to the end.
                      Case{"<b>unclosed", {{"unclosed", true}}},
                      Case{"<color=green>to the end", {{"to the end", false, "green"}}},
                      // Shown as written.
                      Case{"<i>x</i>", {{"<i>x</i>"}}}, Case{"</b>stray", {{"</b>stray"}}},
                      Case{"<b>a</color>", {{"a</color>", true}}},
                      Case{"<color=notacolour>x", {{"<color=notacolour>x"}}},
                      Case{"<color=#GG0000>x", {{"<color=#GG0000>x"}}},
                      Case{"<color=#FFF>x", {{"<color=#FFF>x"}}},
                      Case{"<size=-3>x", {{"<size=-3>x"}}}, Case{"<size=big>x", {{"<size=big>x"}}},
                      Case{"a < b > c", {{"a < b > c"}}}, Case{"<b", {{"<b"}}},
                      Case{"<<b>>", {{"<"}, {">", true}}},
                      Case{"2 <3 and <b>ç</b>", {{"2 <3 and "}, {"ç", true}}},
                      Case{"<color=<b>x", {{"<color="}, {"x", true}}}));

TEST(RichText, OffShowsTagsAsText) {
    const auto runs = ParseRichText(DecodeUtf8("<b>x</b>"), false);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(Utf8(runs[0].text), "<b>x</b>");
    EXPECT_FALSE(runs[0].style.bold);
}

TEST(RichText, ColourNames) {
    struct Named {
        const char* name;
        Color color;
    };
    // Channels are bytes divided by 255, so the hex pair 80 is 128 / 255 and 40 is 64 / 255. Named
    // green is the half-bright 128, not a full 1.
    const Named names[] = {{"red", {1, 0, 0, 1}},
                           {"blue", {0, 0, 1, 1}},
                           {"yellow", {1, 1, 0, 1}},
                           {"green", {0, 128 / 255.0f, 0, 1}},
                           {"white", {1, 1, 1, 1}},
                           {"black", {0, 0, 0, 1}},
                           {"#FF800040", {1, 128 / 255.0f, 0, 64 / 255.0f}}};
    for (const Named& n : names) {
        Color c;
        ASSERT_TRUE(ParseColor(n.name, c)) << n.name;
        EXPECT_EQ(c, n.color) << n.name;
    }
    // Values that no colour here uses, so any write by a failed parse would show. "reddish" proves
    // that a known name as a prefix is not enough, and "#12345" has too few digits.
    Color untouched{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_FALSE(ParseColor("reddish", untouched));
    EXPECT_FALSE(ParseColor("#12345", untouched));
    EXPECT_EQ(untouched, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
}

// Garbage built from the characters mark-up is made of never breaks parsing,
// and every character that is not part of an applied tag survives.
TEST(RichText, MalformedMarkUpNeverLosesText) {
    const char pieces[][10] = {"<",   ">", "/",  "b",    "=",   "color", "size",    "#",
                               "red", "1", "\"", "</b>", "<b>", "x",     "\xC3\xA7"};
    // A fixed seed repeats the same 2000 strings on every run, so a failure can be reproduced. The
    // seed also picks the length, from 1 to 12 pieces: 12345 % 12 is 9, so the first string has
    // 10.
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string s;
        const int n = 1 + static_cast<int>(seed % 12);
        for (int k = 0; k < n; ++k) {
            // Unsigned arithmetic wraps by definition. The low bits of such a generator repeat
            // quickly, which is why the pick below uses the bits from 16 up.
            seed = seed * 1664525u + 1013904223u;
            s += pieces[(seed >> 16) % std::size(pieces)];
        }
        // Lengths are compared in code points, so the two-byte piece counts as one character on
        // both sides.
        const std::u32string chars = DecodeUtf8(s);
        size_t total = 0;
        for (const auto& run : ParseRichText(chars)) {
            total += run.text.size();
        }
        EXPECT_LE(total, chars.size()) << s;
        // Only whole tags disappear, so with no '>' nothing can.
        if (s.find('>') == std::string::npos) {
            EXPECT_EQ(total, chars.size()) << s;
        }
    }
}

TEST(Utf8, DecodesAccentedTextAndReplacesBadBytes) {
    struct Case {
        const char* bytes;
        std::u32string chars;
    };
    // Each byte that can't be part of a valid sequence gets its own U+FFFD: the two bytes of the
    // truncated E2 82 give two, and the x after them is still read.
    const Case cases[] = {
        {"a\xC3\xA3o", U"a\u00E3o"},                          // ã
        {"\xC3\xA7\xC3\xA9\xC3\xB1", U"\u00E7\u00E9\u00F1"},  // ç é ñ
        {"\xC2\xA1Hola! \xC2\xBFQu\xC3\xA9?", U"\u00A1Hola! \u00BFQu\u00E9?"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xC3", U"\uFFFD"},                                // cut short
        {"\x80x", U"\uFFFDx"},                              // stray continuation
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xE2\x82x", U"\uFFFD\uFFFDx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.chars) << c.bytes;
    }
    // The round trip covers sequences of one, two, three and four bytes.
    const std::string text = "Ol\xC3\xA1, \xC2\xBFqu\xC3\xA9 tal? \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(Utf8(DecodeUtf8(text)), text);
}

}  // namespace
}  // namespace rv
