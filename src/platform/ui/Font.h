// One TrueType face with glyph atlases baked per pixel-size bucket. A text of
// size S draws from the atlas of the smallest bucket at or above S (the
// largest bucket is used above it), scaled down, so a few atlases serve every
// size. Each atlas holds Latin-1 (accented letters for Portuguese and
// Spanish, "¡", "¿") and common punctuation; other characters draw as "?".
// Sizes are em sizes in pixels; metrics below are per pixel of that size.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rv {

struct BakedGlyph {
    Vec2 min{0}, max{0};  // box around the pen on the baseline, atlas pixels, y up
    Vec2 uvMin{0}, uvMax{0};
    float advance = 0;  // atlas pixels
};

class GlyphAtlas {
public:
    [[nodiscard]] float pixelSize() const { return pixelSize_; }
    [[nodiscard]] const UiTexture& texture() const { return texture_; }
    // The glyph of `c`, or of "?" when the atlas has none.
    [[nodiscard]] const BakedGlyph& Glyph(char32_t c) const;

private:
    friend class Font;
    float pixelSize_ = 0;
    UiTexture texture_;
    std::vector<BakedGlyph> glyphs_;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Null (and a log line) when the file cannot be read or is no usable font.
    [[nodiscard]] static std::unique_ptr<Font> FromFile(const std::filesystem::path& file);
    [[nodiscard]] static std::unique_ptr<Font> FromMemory(std::vector<unsigned char> bytes,
                                                          std::string name);

    [[nodiscard]] const std::string& name() const;
    [[nodiscard]] float ascent() const;   // above the baseline
    [[nodiscard]] float descent() const;  // below the baseline, positive
    [[nodiscard]] float lineGap() const;
    [[nodiscard]] float lineHeight() const { return ascent() + descent() + lineGap(); }
    // Extra advance between two characters, per pixel of size (usually <= 0).
    [[nodiscard]] float Kerning(char32_t left, char32_t right) const;
    [[nodiscard]] bool HasGlyph(char32_t c) const;

    // The atlas that serves text of `pixelSize`, baked on first use.
    [[nodiscard]] const GlyphAtlas& AtlasFor(float pixelSize);
    [[nodiscard]] static float BucketFor(float pixelSize);

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Whether an atlas bakes `c` (else it draws as "?").
[[nodiscard]] bool IsBakedCharacter(char32_t c);

}  // namespace rv
