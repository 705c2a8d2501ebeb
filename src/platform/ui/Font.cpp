/*
 * Loads a TrueType face, exposes its metrics per pixel of em size and bakes glyph atlases on
 * demand. FromFile reads the bytes and hands them to FromMemory, which checks the data and fills
 * an Impl that owns both the bytes and the parsed info pointing into them. AtlasFor rounds a size
 * to a bucket and calls Impl::Bake the first time that bucket is wanted. Slots tie the parts
 * together: SlotOf numbers characters through kRanges in the same order in which Bake fills
 * glyphs_.
 */
#include "platform/ui/Font.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <array>
#include <fstream>

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace rv {
namespace {

struct CharRange {
    char32_t first;
    int count;
};

// What every atlas bakes: printable ASCII, Latin-1, dashes, quotes, bullet,
// ellipsis, euro sign. The order fixes each glyph's slot in an atlas.
constexpr std::array<CharRange, 8> kRanges = {{{0x20, 95},
                                               {0xA0, 96},
                                               {0x2013, 2},
                                               {0x2018, 7},
                                               {0x2022, 1},
                                               {0x2026, 1},
                                               {0x20AC, 1},
                                               {0xFFFD, 1}}};

// Must stay ascending, because BucketFor takes the first entry that is large enough.
constexpr std::array<float, 14> kBuckets = {12, 16, 20, 24, 28, 32,  40,
                                            48, 56, 64, 80, 96, 112, 128};

constexpr int kMaxAtlasSide = 4096;
constexpr size_t kMaxFontFileBytes = 64u << 20;

// The slot is the total size of the earlier ranges plus the offset within the matching one: 0xE9
// gives 95 + 73 = 168. A character outside the ranges gives -1.
int SlotOf(char32_t c) {
    int base = 0;
    for (const CharRange& r : kRanges) {
        if (c >= r.first && c < r.first + static_cast<char32_t>(r.count)) {
            return base + static_cast<int>(c - r.first);
        }
        base += r.count;
    }
    return -1;
}

constexpr int SlotCount() {
    int n = 0;
    for (const CharRange& r : kRanges) {
        n += r.count;
    }
    return n;
}

}  // namespace

bool IsBakedCharacter(char32_t c) {
    return SlotOf(c) >= 0;
}

const BakedGlyph& GlyphAtlas::Glyph(char32_t c) const {
    int slot = SlotOf(c);
    if (slot < 0) {
        // The question mark lies in the ASCII range, so this second lookup succeeds.
        slot = SlotOf(U'?');
    }
    return glyphs_[static_cast<size_t>(slot)];
}

struct Font::Impl {
    std::string name;
    // info keeps a pointer into these bytes, so they must not be resized or replaced after
    // stbtt_InitFont.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    float emScale = 0;  // font units to pixels for a 1-pixel em
    float ascent = 0, descent = 0, lineGap = 0;
    std::array<std::unique_ptr<GlyphAtlas>, kBuckets.size()> atlases;

    std::unique_ptr<GlyphAtlas> Bake(float pixelSize) const;
};

std::unique_ptr<GlyphAtlas> Font::Impl::Bake(float pixelSize) const {
    auto atlas = std::make_unique<GlyphAtlas>();
    atlas->pixelSize_ = pixelSize;
    atlas->glyphs_.resize(static_cast<size_t>(SlotCount()));
    // A transparent 1x1 texture and zeroed glyphs are what callers get if packing cannot start.
    atlas->texture_.width = 1;
    atlas->texture_.height = 1;
    atlas->texture_.rgba.assign(4, 0);
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(SlotCount()));
    std::array<stbtt_pack_range, kRanges.size()> ranges{};
    int width = 256, height = 256;
    std::vector<unsigned char> alpha;
    // Each failed attempt repacks everything into a larger bitmap, doubling the width first:
    // 256x256, 512x256, 512x512, up to kMaxAtlasSide on both sides.
    for (;;) {
        alpha.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        stbtt_pack_context pc;
        // One pixel of padding keeps neighbouring glyphs from bleeding into each other under
        // filtering.
        if (!stbtt_PackBegin(&pc, alpha.data(), width, height, 0, 1, nullptr)) {
            LogError("UI: font '", name, "': cannot start packing its atlas");
            return atlas;
        }
        size_t slot = 0;
        for (size_t i = 0; i < kRanges.size(); ++i) {
            ranges[i] = {};
            // STBTT_POINT_SIZE makes the size mean em pixels instead of ascent-to-descent height,
            // which matches emScale.
            ranges[i].font_size = STBTT_POINT_SIZE(pixelSize);
            ranges[i].first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
            ranges[i].num_chars = kRanges[i].count;
            // Consecutive ranges write to consecutive parts of packed, which yields the numbering
            // that SlotOf uses.
            ranges[i].chardata_for_range = packed.data() + slot;
            slot += static_cast<size_t>(kRanges[i].count);
        }
        const int ok = stbtt_PackFontRanges(&pc, bytes.data(), 0, ranges.data(),
                                            static_cast<int>(ranges.size()));
        stbtt_PackEnd(&pc);
        if (ok) {
            break;
        }
        if (width >= kMaxAtlasSide && height >= kMaxAtlasSide) {
            LogError("UI: font '", name, "': glyphs of size ", pixelSize, " do not fit a ",
                     kMaxAtlasSide, " atlas; some draw empty");
            break;
        }
        if (width <= height) {
            width *= 2;
        } else {
            height *= 2;
        }
    }

    UiTexture& tex = atlas->texture_;
    tex.width = width;
    tex.height = height;
    // Colour stays white and only alpha carries coverage, so a text colour can be multiplied in.
    tex.rgba.assign(alpha.size() * 4, 255);
    // The atlas was packed top row first; textures store the bottom row first.
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = alpha.data() + static_cast<size_t>(height - 1 - y) * width;
        unsigned char* dst = tex.rgba.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            dst[x * 4 + 3] = src[x];
        }
    }
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (size_t i = 0; i < packed.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        BakedGlyph& g = atlas->glyphs_[i];
        // stb measures y downward from the baseline, so the signs flip and top and bottom swap:
        // yoff -10 and yoff2 2 become min.y -2 and max.y 10.
        g.min = {p.xoff, -p.yoff2};
        g.max = {p.xoff2, -p.yoff};
        // The v axis flips along with the rows: y0 16 and y1 32 in a height of 256 give 0.9375 at
        // the top and 0.875 at the bottom.
        g.uvMin = {static_cast<float>(p.x0) / w, (h - static_cast<float>(p.y1)) / h};
        g.uvMax = {static_cast<float>(p.x1) / w, (h - static_cast<float>(p.y0)) / h};
        g.advance = p.xadvance;
    }
    return atlas;
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::FromFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload reports a missing file through ec instead of throwing.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size == 0 || size > kMaxFontFileBytes) {
        LogError("UI: font file '", file.string(), "' is missing, empty or too large");
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        LogError("UI: cannot read font file '", file.string(), "'");
        return nullptr;
    }
    return FromMemory(std::move(bytes), file.filename().string());
}

std::unique_ptr<Font> Font::FromMemory(std::vector<unsigned char> bytes, std::string name) {
    auto impl = std::make_unique<Impl>();
    impl->name = std::move(name);
    impl->bytes = std::move(bytes);
    // Font data is only ever read from local font files, never from the network.
    const int offset =
        impl->bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) {
        LogError("UI: '", impl->name, "' is not a TrueType font");
        return nullptr;
    }
    impl->emScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &gap);
    impl->ascent = static_cast<float>(ascent) * impl->emScale;
    // Font files store descent as a negative number; flipping it gives the positive distance that
    // lineHeight adds.
    impl->descent = static_cast<float>(-descent) * impl->emScale;
    impl->lineGap = static_cast<float>(gap) * impl->emScale;
    if (!(impl->ascent > 0) || impl->descent < 0) {
        LogError("UI: font '", impl->name, "' has unusable line metrics");
        return nullptr;
    }
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

const std::string& Font::name() const {
    return impl_->name;
}
float Font::ascent() const {
    return impl_->ascent;
}
float Font::descent() const {
    return impl_->descent;
}
float Font::lineGap() const {
    return impl_->lineGap;
}

float Font::Kerning(char32_t left, char32_t right) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           impl_->emScale;
}

bool Font::HasGlyph(char32_t c) const {
    // Glyph 0 is the font's missing-glyph entry. This asks the font, not the atlas: a character
    // can exist here and still draw as "?" because kRanges leaves it out.
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c)) != 0;
}

// For example, 18 gives 20, and 200 gives 128, the largest bucket.
float Font::BucketFor(float pixelSize) {
    for (float b : kBuckets) {
        if (b >= pixelSize) {
            return b;
        }
    }
    return kBuckets.back();
}

const GlyphAtlas& Font::AtlasFor(float pixelSize) {
    const float bucket = BucketFor(pixelSize);
    // BucketFor returns an element of kBuckets, so the exact float search finds it.
    const auto i =
        static_cast<size_t>(std::find(kBuckets.begin(), kBuckets.end(), bucket) - kBuckets.begin());
    // Bake returns an atlas even when packing fails, so a failed bake is kept too and not repeated
    // for this Font.
    if (!impl_->atlases[i]) {
        impl_->atlases[i] = impl_->Bake(bucket);
    }
    return *impl_->atlases[i];
}

}  // namespace rv
