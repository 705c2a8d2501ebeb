#include "platform/ui/UiSprites.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <span>
#include <vector>

namespace rv {
namespace {

// Pictures made at run time, by name: made at the first ask, then kept.
struct Registration {
    UiSprites::Maker make;
    std::shared_ptr<const UiTexture> texture;
};
std::map<std::string, Registration, std::less<>>& Registered() {
    static std::map<std::string, Registration, std::less<>> pictures;
    return pictures;
}

constexpr int kAtlasWidth = 1024;
constexpr int kAtlasHeight = 512;
constexpr int kPadding = 2;
constexpr int kSamples = 4;  // per axis, for anti-aliased edges

// Colour and coverage at a point of a shape; points are in cell heights
// (0..1 up, 0..width/height across).
using ShadeFn = std::function<Color(Vec2)>;

Color White(float coverage) {
    return {1, 1, 1, coverage};
}
float Inside(bool b) {
    return b ? 1.0f : 0.0f;
}

float RoundedBox(Vec2 p, Vec2 centre, Vec2 half, float radius) {
    const Vec2 q = glm::abs(p - centre) - (half - Vec2(radius));
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

bool InPolygon(Vec2 p, std::span<const Vec2> poly) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            in = !in;
        }
    }
    return in;
}

// A fixed array, not a vector: the atlas may still be painting on its worker
// when the process exits, and an array has no destructor to pull the points
// away from under it.
std::array<Vec2, 10> StarPolygon(Vec2 centre, float outer, float inner) {
    std::array<Vec2, 10> pts{};
    for (int k = 0; k < 10; ++k) {
        const float a = (90.0f + 36.0f * static_cast<float>(k)) * math::kDeg2Rad;
        const float r = k % 2 == 0 ? outer : inner;
        pts[static_cast<size_t>(k)] = centre + Vec2(std::cos(a), std::sin(a)) * r;
    }
    return pts;
}

constexpr float kStarOuter = 0.47f;
constexpr float kStarInner = 0.19f;

bool InStar(Vec2 p, Vec2 centre) {
    static const std::array<Vec2, 10> unit = StarPolygon(Vec2(0), kStarOuter, kStarInner);
    // The star lies inside its outer circle and holds the circle inscribed in
    // its inner pentagon; only points between the two need its edges (the
    // margins keep rounding on the edge walk's side).
    const Vec2 d = p - centre;
    const float r2 = glm::dot(d, d);
    constexpr float kOut = kStarOuter * 1.01f;
    constexpr float kIn = kStarInner * 0.809f * 0.99f;  // cos 36 degrees
    if (r2 > kOut * kOut) {
        return false;
    }
    if (r2 < kIn * kIn) {
        return true;
    }
    return InPolygon(d, unit);
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const std::array<Vec2, 3> corners{a, b, c};
    return InPolygon(p, corners);
}

struct ShapeDef {
    UiShape shape;
    std::string_view name;
    int width, height;  // pixels
    Vec4 border;        // for slicing
    ShadeFn shade;
};

const Vec2 kC(0.5f, 0.5f);

std::vector<ShapeDef> Definitions() {
    return {
        {UiShape::Stars3, "stars3", 384, 128, Vec4(0),
         [](Vec2 p) {
             return White(Inside(InStar(p, {0.5f, 0.5f}) || InStar(p, {1.5f, 0.5f}) ||
                                 InStar(p, {2.5f, 0.5f})));
         }},
        {UiShape::Circle, "circle", 128, 128, Vec4(0),
         [](Vec2 p) { return White(Inside(glm::length(p - kC) <= 0.47f)); }},
        {UiShape::Ring, "ring", 128, 128, Vec4(0),
         [](Vec2 p) {
             const float d = glm::length(p - kC);
             return White(Inside(d >= 0.36f && d <= 0.47f));
         }},
        {UiShape::SoftCircle, "soft", 128, 128, Vec4(0),
         [](Vec2 p) {
             const float t = std::clamp(1.0f - glm::length(p - kC) / 0.5f, 0.0f, 1.0f);
             return White(t * t);
         }},
        {UiShape::Star, "star", 128, 128, Vec4(0),
         [](Vec2 p) { return White(Inside(InStar(p, kC))); }},
        {UiShape::Heart, "heart", 128, 128, Vec4(0),
         [](Vec2 p) {
             const float x = (p.x - 0.5f) * 2.6f, y = (p.y - 0.47f) * 2.6f;
             const float a = x * x + y * y - 1;
             return White(Inside(a * a * a - x * x * y * y * y <= 0));
         }},
        {UiShape::Coin, "coin", 128, 128, Vec4(0),
         [](Vec2 p) {
             const float d = glm::length(p - kC);
             if (d > 0.47f) {
                 return Color{0, 0, 0, 0};
             }
             if (d > 0.40f) {
                 return Color{0.72f, 0.50f, 0.08f, 1};
             }
             if (d > 0.30f && d < 0.33f) {
                 return Color{1.0f, 0.90f, 0.45f, 1};
             }
             // A soft highlight towards the top left.
             const float light = std::clamp(0.5f - glm::length(p - Vec2(0.38f, 0.62f)), 0.0f, 0.5f);
             return Color{1.0f, 0.78f + 0.3f * light, 0.18f + 0.5f * light, 1};
         }},
        {UiShape::Arrow, "arrow", 128, 128, Vec4(0),
         [](Vec2 p) {
             const bool shaft = p.x >= 0.12f && p.x <= 0.55f && p.y >= 0.40f && p.y <= 0.60f;
             return White(
                 Inside(shaft || InTriangle(p, {0.50f, 0.15f}, {0.90f, 0.5f}, {0.50f, 0.85f})));
         }},
        {UiShape::Play, "play", 128, 128, Vec4(0),
         [](Vec2 p) {
             return White(Inside(InTriangle(p, {0.25f, 0.15f}, {0.85f, 0.5f}, {0.25f, 0.85f})));
         }},
        {UiShape::Pause, "pause", 128, 128, Vec4(0),
         [](Vec2 p) {
             const bool rows = p.y >= 0.15f && p.y <= 0.85f;
             const bool bars = (p.x >= 0.22f && p.x <= 0.42f) || (p.x >= 0.58f && p.x <= 0.78f);
             return White(Inside(rows && bars));
         }},
        {UiShape::Lock, "lock", 128, 128, Vec4(0),
         [](Vec2 p) {
             const bool body = RoundedBox(p, {0.5f, 0.33f}, {0.32f, 0.22f}, 0.06f) <= 0;
             const float d = glm::length(p - Vec2(0.5f, 0.58f));
             const bool arc = p.y >= 0.58f && d >= 0.17f && d <= 0.25f;
             const bool legs = p.y >= 0.5f && p.y < 0.58f &&
                               ((p.x >= 0.25f && p.x <= 0.33f) || (p.x >= 0.67f && p.x <= 0.75f));
             return White(Inside(body || arc || legs));
         }},
        {UiShape::Check, "check", 128, 128, Vec4(0),
         [](Vec2 p) {
             return White(Inside(Segment(p, {0.18f, 0.52f}, {0.42f, 0.28f}) <= 0.08f ||
                                 Segment(p, {0.42f, 0.28f}, {0.84f, 0.74f}) <= 0.08f));
         }},
        {UiShape::Cross, "cross", 128, 128, Vec4(0),
         [](Vec2 p) {
             return White(Inside(Segment(p, {0.2f, 0.2f}, {0.8f, 0.8f}) <= 0.08f ||
                                 Segment(p, {0.2f, 0.8f}, {0.8f, 0.2f}) <= 0.08f));
         }},
        {UiShape::RoundedRect, "rounded", 64, 64, Vec4(28),
         [](Vec2 p) {
             return White(Inside(RoundedBox(p, kC, Vec2(0.5f - 1.0f / 64), 0.375f) <= 0));
         }},
        {UiShape::White, "white", 8, 8, Vec4(0), [](Vec2) { return White(1); }},
    };
}

struct Library {
    UiTexture atlas;
    std::array<UiSprite, static_cast<size_t>(UiShape::Count)> sprites{};
    std::array<std::string_view, static_cast<size_t>(UiShape::Count)> names{};
    std::array<glm::ivec2, static_cast<size_t>(UiShape::Count)> corners{};  // pixels
    std::once_flag laidOut;
    std::once_flag made;
    std::atomic<bool> painting{false};  // started on a worker: every use waits for it
    std::future<void> background;       // waited for when the process ends
};

Library& L() {
    static Library lib;
    return lib;
}

void LayOut(Library& lib);
void PaintAtlas(Library& lib);

// Where each sprite sits is known at once; its pixels are painted only for
// a use that reads them, or on the worker that a window starts.
void EnsureLaidOut() {
    Library& lib = L();
    if (lib.painting) {
        UiSprites::Generate();
    } else {
        std::call_once(lib.laidOut, [&lib] { LayOut(lib); });
    }
}

// Gradients (the soft circle, the coin's shine) change by less than this from
// corner to corner of a pixel; edges change by far more.
constexpr float kEdgeStep = 0.04f;

bool Close(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < kEdgeStep && std::abs(a.g - b.g) < kEdgeStep &&
           std::abs(a.b - b.b) < kEdgeStep && std::abs(a.a - b.a) < kEdgeStep;
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Average of kSamples x kSamples points over the pixel, weighted by coverage.
Color Supersample(const ShapeDef& def, int x, int y, float h) {
    float r = 0, g = 0, b = 0, a = 0;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            const Vec2 p((static_cast<float>(x) + (sx + 0.5f) / kSamples) / h,
                         (static_cast<float>(y) + (sy + 0.5f) / kSamples) / h);
            const Color c = def.shade(p);
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            a += c.a;
        }
    }
    if (a <= 0) {
        return {1, 1, 1, 0};
    }
    return {r / a, g / a, b / a, a / (kSamples * kSamples)};
}

void Paint(UiTexture& tex, int x0, int y0, const ShapeDef& def) {
    const float h = static_cast<float>(def.height);
    for (int y = 0; y < def.height; ++y) {
        for (int x = 0; x < def.width; ++x) {
            // Pixels whose corners and centre agree are inside or outside
            // throughout; only edge pixels need the full set of samples.
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const Color centre = def.shade({(fx + 0.5f) / h, (fy + 0.5f) / h});
            bool uniform = true;
            for (Vec2 corner :
                 {Vec2(0.02f, 0.02f), Vec2(0.98f, 0.02f), Vec2(0.02f, 0.98f), Vec2(0.98f, 0.98f)}) {
                if (!Close(def.shade({(fx + corner.x) / h, (fy + corner.y) / h}), centre)) {
                    uniform = false;
                    break;
                }
            }
            const Color c = uniform ? centre : Supersample(def, x, y, h);
            const size_t i = (static_cast<size_t>(y0 + y) * kAtlasWidth + (x0 + x)) * 4;
            tex.rgba[i + 0] = Byte(c.a > 0 ? c.r : 1);
            tex.rgba[i + 1] = Byte(c.a > 0 ? c.g : 1);
            tex.rgba[i + 2] = Byte(c.a > 0 ? c.b : 1);
            tex.rgba[i + 3] = Byte(c.a);
        }
    }
}

}  // namespace

void UiSprites::Generate() {
    Library& lib = L();
    // Whoever comes second waits for the first to finish.
    std::call_once(lib.laidOut, [&lib] { LayOut(lib); });
    std::call_once(lib.made, [&lib] { PaintAtlas(lib); });
}

void UiSprites::GenerateInBackground() {
    Library& lib = L();
    if (!lib.background.valid()) {
        lib.painting = true;
        lib.background = std::async(std::launch::async, &UiSprites::Generate);
    }
}

namespace {

void LayOut(Library& lib) {
    UiTexture& tex = lib.atlas;
    tex.width = kAtlasWidth;
    tex.height = kAtlasHeight;
    int x = kPadding, y = kPadding, rowHeight = 0;
    for (const ShapeDef& def : Definitions()) {
        if (x + def.width + kPadding > kAtlasWidth) {
            x = kPadding;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        UiSprite s;
        s.texture = &tex;
        const float w = kAtlasWidth, h = kAtlasHeight;
        // The plain square samples its middle only, so filtering never reaches its edge.
        const float inset = def.shape == UiShape::White ? 2.0f : 0.0f;
        s.uv = {(static_cast<float>(x) + inset) / w, (static_cast<float>(y) + inset) / h,
                (static_cast<float>(def.width) - 2 * inset) / w,
                (static_cast<float>(def.height) - 2 * inset) / h};
        s.size = {static_cast<float>(def.width), static_cast<float>(def.height)};
        s.border = def.border;
        lib.sprites[static_cast<size_t>(def.shape)] = s;
        lib.names[static_cast<size_t>(def.shape)] = def.name;
        lib.corners[static_cast<size_t>(def.shape)] = {x, y};
        x += def.width + kPadding;
        rowHeight = std::max(rowHeight, def.height);
    }
}

void PaintAtlas(Library& lib) {
    UiTexture& tex = lib.atlas;
    std::vector<uint8_t> rgba(static_cast<size_t>(kAtlasWidth) * kAtlasHeight * 4, 0);
    // White, transparent: the padding never darkens edges under filtering.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    }
    tex.rgba = std::move(rgba);
    for (const ShapeDef& def : Definitions()) {
        const glm::ivec2 corner = lib.corners[static_cast<size_t>(def.shape)];
        Paint(tex, corner.x, corner.y, def);
    }
    ++tex.version;  // a renderer that saw the size before the pixels uploads again
}

}  // namespace

UiSprite UiSprites::Get(UiShape shape) {
    EnsureLaidOut();
    const auto i = static_cast<size_t>(shape);
    return i < L().sprites.size() ? L().sprites[i] : UiSprite{};
}

bool UiSprites::Find(std::string_view name, UiSprite& out) {
    EnsureLaidOut();
    for (size_t i = 0; i < L().names.size(); ++i) {
        if (L().names[i] == name) {
            out = L().sprites[i];
            return true;
        }
    }
    auto it = Registered().find(name);
    if (it == Registered().end()) {
        return false;
    }
    Registration& r = it->second;
    if (r.make) {
        r.texture = r.make();
        r.make = nullptr;  // asked once, whatever it gave
    }
    if (!r.texture) {
        return false;
    }
    out = UiSprite{};
    out.texture = r.texture.get();
    return true;
}

void UiSprites::Register(std::string name, Maker make) {
    Registered()[std::move(name)] = {std::move(make), nullptr};
}

void UiSprites::Unregister(std::string_view name) {
    if (auto it = Registered().find(name); it != Registered().end()) {
        Registered().erase(it);
    }
}

std::string_view UiSprites::NameOf(UiShape shape) {
    EnsureLaidOut();
    const auto i = static_cast<size_t>(shape);
    return i < L().names.size() ? L().names[i] : std::string_view{};
}

const UiTexture& UiSprites::Atlas() {
    Generate();
    return L().atlas;
}

void UiSprites::EnsurePixels(const UiTexture* texture) {
    if (texture == &L().atlas) {
        Generate();
    }
}

}  // namespace rv
