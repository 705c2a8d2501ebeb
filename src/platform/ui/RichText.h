// Mark-up of text elements, read into runs of one style each:
//   <b>..</b>                        bold face
//   <color=#RRGGBB> <color=#RRGGBBAA> <color=red> (also quoted: <color="red">)
//   ..</color>                       colour (names: the usual web basics)
//   <size=N>..</size>                size in canvas units
// Tags nest; a tag left open runs to the end of the text. Anything that is
// not a well-formed known tag (unknown names, bad values, a closing tag with
// nothing open, a '<' without '>') is shown as written.
#pragma once

#include "platform/core/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace rv {

struct RichTextStyle {
    bool bold = false;
    bool hasColor = false;
    Color color{1, 1, 1, 1};
    float size = 0;  // canvas units; 0 keeps the element's size

    friend bool operator==(const RichTextStyle&, const RichTextStyle&) = default;
};

struct RichTextRun {
    std::u32string text;
    RichTextStyle style;
};

// Runs of `text` (code points). With `markup` false the whole text is one run.
[[nodiscard]] std::vector<RichTextRun> ParseRichText(std::u32string_view text, bool markup = true);

// Reads "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "yellow"...). False
// leaves `out` untouched.
bool ParseColor(std::string_view text, Color& out);

}  // namespace rv
