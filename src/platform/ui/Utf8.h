// UTF-8 to code points for text drawing. Bad input never fails: each byte
// that does not start a valid sequence (stray continuation bytes, overlong
// forms, surrogates, values past U+10FFFF, cut-off sequences) becomes one
// U+FFFD replacement character.
#pragma once

#include <string>
#include <string_view>

namespace rv {

inline constexpr char32_t kReplacementChar = 0xFFFD;

void DecodeUtf8(std::string_view text, std::u32string& out);
[[nodiscard]] std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace rv
