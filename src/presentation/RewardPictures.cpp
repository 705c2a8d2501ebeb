/*
 * Builds pictures from signed distance functions: small shapes are combined into new ones, and
 * Canvas2d turns them into smooth-edged pixels, painted back to front. All keeps one list of
 * pictures, gifts first, then skins, then the locked skin, each with a clear texture and the
 * function that draws it. Gift, Skin and LockedSkin hand out sprites pointing at those textures by
 * list index. Prepare later finds the picture by its texture's address and fills it in place, so
 * sprites handed out earlier show the result.
 */
#include "presentation/RewardPictures.h"

#include "content/BodyModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace rv {
namespace {

// A signed distance in pixels: negative inside the shape.
using Shape = std::function<float(float x, float y)>;

Shape Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// An ellipse's distance, close enough near its edge for smooth rims.
Shape Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float dx = (x - cx) / rx;
        const float dy = (y - cy) / ry;
        // k is 1 on the rim. Scaling by the smaller radius keeps the distance from being
        // overstated: with radii 34 and 22, a point 68 to the right of the centre gives 22 where
        // the true gap is 34.
        const float k = std::hypot(dx, dy);
        return (k - 1) * std::min(rx, ry);
    };
}

// w and h are full sizes and r rounds the corners. qx and qy measure from an inner box shrunk by
// r; the hypot covers points beyond it and the min points within. At the centre of a 176 x 136 box
// with r 12 they are -76 and -56, giving -56 - 12 = -68, the depth to the nearest side.
Shape Box(float cx, float cy, float w, float h, float r) {
    return [=](float x, float y) {
        const float qx = std::abs(x - cx) - (w / 2 - r);
        const float qy = std::abs(y - cy) - (h / 2 - r);
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
               std::min(std::max(qx, qy), 0.0f) - r;
    };
}

// The thickness is centred on r: radius 30 with thickness 14 covers 23 to 37.
Shape Ring(float cx, float cy, float r, float thickness) {
    return
        [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - thickness / 2; };
}

// The larger distance is negative only where both are, which leaves the overlap. The lambda copies
// both shapes, so temporaries can be passed in.
Shape Inside(const Shape& shape, const Shape& clip) {
    return [=](float x, float y) { return std::max(shape(x, y), clip(x, y)); };
}

Shape Grown(const Shape& shape, float by) {
    return [=](float x, float y) { return shape(x, y) - by; };
}

Color Darker(Color c, float k = 0.55f) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Straight-alpha RGBA canvas; y grows upwards like the texture rows.
class Canvas2d {
public:
    Canvas2d()
        : px_(static_cast<size_t>(RewardPictures::kSize * RewardPictures::kSize),
              Color{0, 0, 0, 0}) {}

    // Works in tiles: the distance at a tile's middle says whether the
    // shape misses it, covers it whole, or needs each pixel (the shapes'
    // distances never overstate how far away they are).
    void Paint(const Shape& shape, Color c) {
        // kSize must stay a multiple of this: the pixel loops run over whole tiles without
        // checking the canvas edge.
        constexpr int kTile = 16;
        // A tile's corner lies about 11.3 pixels from its middle; the extra pixel leaves room for
        // the soft edge.
        const float reach = kTile * 0.7072f + 1;
        const int n = RewardPictures::kSize;
        for (int ty = 0; ty < n; ty += kTile) {
            for (int tx = 0; tx < n; tx += kTile) {
                const float d = shape(static_cast<float>(tx) + kTile / 2.0f,
                                      static_cast<float>(ty) + kTile / 2.0f);
                if (d > reach) {
                    continue;
                }
                for (int y = ty; y < ty + kTile; ++y) {
                    for (int x = tx; x < tx + kTile; ++x) {
                        // Coverage comes from the distance at the pixel's middle: 0.5 on the edge,
                        // full from half a pixel inside, none from half a pixel outside.
                        const float inside =
                            d < -reach ? 1.0f
                                       : std::clamp(0.5f - shape(static_cast<float>(x) + 0.5f,
                                                                 static_cast<float>(y) + 0.5f),
                                                    0.0f, 1.0f);
                        if (inside > 0) {
                            Over(px_[static_cast<size_t>(y) * static_cast<size_t>(n) +
                                     static_cast<size_t>(x)],
                                 c, inside * c.a);
                        }
                    }
                }
            }
        }
    }
    // The shape with a darker rim around it, so it reads on any backdrop.
    void Outlined(const Shape& shape, Color c, float rim = 5) {
        // The rim is a larger copy painted first; the shape then covers all but its outer band.
        Paint(Grown(shape, rim), Darker(c, 0.35f));
        Paint(shape, c);
    }

    std::unique_ptr<UiTexture> Texture() const {
        auto t = std::make_unique<UiTexture>();
        t->width = RewardPictures::kSize;
        t->height = RewardPictures::kSize;
        t->rgba.resize(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i) {
            const Color& p = px_[i];
            const float v[4] = {p.r, p.g, p.b, p.a};
            for (size_t c = 0; c < 4; ++c) {
                t->rgba[i * 4 + c] =
                    static_cast<uint8_t>(std::lround(std::clamp(v[c], 0.0f, 1.0f) * 255));
            }
        }
        return t;
    }

private:
    // Blends src over dst, with a already holding src's alpha times the coverage. Colours are
    // divided by the resulting alpha, so white at 0.5 over a clear pixel stays white at alpha 0.5
    // instead of turning grey.
    static void Over(Color& dst, Color src, float a) {
        const float out = a + dst.a * (1 - a);
        // Both layers are clear here, and the mix would divide by zero.
        if (out <= 0) {
            return;
        }
        auto mix = [&](float s, float d) { return (s * a + d * dst.a * (1 - a)) / out; };
        dst = {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), out};
    }

    std::vector<Color> px_;
};

struct GiftLook {
    Color box, ribbon;
    int pattern;  // 0 plain, 1 dots, 2 stripes
};

const std::array<GiftLook, RewardPictures::kGifts> kGiftLooks = {{
    {{0.9f, 0.2f, 0.22f, 1}, {1, 0.82f, 0.25f, 1}, 0},
    {{0.2f, 0.5f, 0.95f, 1}, {0.97f, 0.97f, 1, 1}, 1},
    {{0.2f, 0.72f, 0.35f, 1}, {0.92f, 0.2f, 0.25f, 1}, 2},
    {{0.6f, 0.3f, 0.85f, 1}, {1, 0.82f, 0.25f, 1}, 1},
    {{1, 0.75f, 0.15f, 1}, {0.55f, 0.2f, 0.75f, 1}, 2},
}};

// The order of painting makes the overlaps: the lid (y 150 to 194) hides the top of the body (up
// to 160) and the lower edge of the bow loops, and the knot goes over both.
std::unique_ptr<UiTexture> DrawGift(const GiftLook& look) {
    Canvas2d c;
    const Shape body = Box(128, 92, 176, 136, 12);
    const Shape lid = Box(128, 172, 204, 44, 10);
    // Bow loops and their knot, above the lid.
    c.Outlined(Ellipse(96, 212, 34, 22), look.ribbon);
    c.Outlined(Ellipse(160, 212, 34, 22), look.ribbon);
    c.Outlined(body, look.box);
    if (look.pattern == 1) {
        // Three rows of dots, every other row shifted by half a step.
        for (int row = 0; row < 3; ++row) {
            for (int i = 0; i < 4; ++i) {
                const auto x = static_cast<float>(66 + 44 * i + (row % 2) * 22);
                const auto y = static_cast<float>(50 + 40 * row);
                // Clipped to the body: in the shifted row the last dot is centred at x 220, past
                // the body's side at 216, so just a sliver shows.
                c.Paint(Inside(Circle(x, y, 9), body), {1, 1, 1, 0.45f});
            }
        }
    } else if (look.pattern == 2) {
        for (int i = 0; i < 6; ++i) {
            const auto x = static_cast<float>(30 + 36 * i);
            // A slanted band moving 0.6 pixels right for each pixel up, 14 wide along x. The
            // factor 0.86 is about 1 / sqrt(1 + 0.6 x 0.6), which turns the sideways offset into a
            // distance across the band.
            const Shape stripe = [x](float px, float py) {
                return (std::abs((px - x) - (py - 90) * 0.6f) - 7) * 0.86f;
            };
            c.Paint(Inside(stripe, body), {1, 1, 1, 0.35f});
        }
    }
    c.Paint(Inside(Box(128, 92, 34, 140, 0), body), look.ribbon);
    c.Outlined(lid, Darker(look.box, 0.85f));
    c.Paint(Inside(Box(128, 172, 34, 48, 0), lid), look.ribbon);
    c.Outlined(Circle(128, 206, 16), Darker(look.ribbon, 0.85f), 4);
    // A shine on the lid's upper left.
    c.Paint(Inside(Box(70, 182, 60, 10, 5), lid), {1, 1, 1, 0.4f});
    return c.Texture();
}

// Paints from back to front: hair, shoulders, neck, head, then cap or fringe. As a silhouette
// every part takes the same dark colour, but the still darker rims keep the parts apart, and the
// face is left out.
void DrawFigure(Canvas2d& c, const BodyLook& look, bool silhouette) {
    const Color dark{0.22f, 0.25f, 0.34f, 1};
    auto tone = [&](Color col) { return silhouette ? dark : col; };
    // Long hair hangs behind the shoulders.
    if (look.longHair) {
        c.Outlined(Ellipse(128, 130, 62, 74), tone(look.hair));
    }
    c.Outlined(Inside(Ellipse(128, 10, 108, 86), Box(128, 40, 256, 80, 0)), tone(look.shirt));
    c.Outlined(Box(128, 92, 38, 40, 10), tone(Darker(look.skin, 0.9f)));
    c.Outlined(Circle(128, 148, 58), tone(look.skin));
    if (look.cap) {
        // The box starts at y 155, so just the upper part of the circle remains as the cap's dome;
        // the brim is laid over its lower edge.
        c.Outlined(Inside(Circle(128, 156, 62), Box(128, 200, 140, 90, 0)), tone(look.shirt));
        c.Outlined(Box(160, 160, 90, 14, 7), tone(Darker(look.shirt, 0.8f)), 3);
    } else {
        c.Outlined(Inside(Circle(128, 150, 62), Box(128, 196, 140, 92, 0)), tone(look.hair));
    }
    if (!silhouette) {
        c.Paint(Circle(108, 146, 7), {0.1f, 0.1f, 0.12f, 1});
        c.Paint(Circle(148, 146, 7), {0.1f, 0.1f, 0.12f, 1});
        // The box keeps the ring below y 124, under its centre at 130, which leaves a smiling arc.
        c.Paint(Inside(Ring(128, 130, 20, 5), Box(128, 112, 60, 24, 0)), {0.45f, 0.15f, 0.12f, 1});
    }
}

std::unique_ptr<UiTexture> DrawSkin(const BodyLook& look) {
    Canvas2d c;
    DrawFigure(c, look, false);
    return c.Texture();
}

std::unique_ptr<UiTexture> DrawLocked() {
    Canvas2d c;
    DrawFigure(c, PlayerSkinLooks()[0], true);
    const Color metal{0.78f, 0.8f, 0.86f, 1};
    // The shackle is the ring above y 115; its ends are hidden by the padlock's body, painted next
    // and reaching up to y 134.
    c.Outlined(Inside(Ring(128, 118, 30, 14), Box(128, 150, 90, 70, 0)), metal, 4);
    c.Outlined(Box(128, 96, 96, 76, 12), metal);
    c.Paint(Circle(128, 102, 10), {0.2f, 0.22f, 0.3f, 1});
    c.Paint(Box(128, 86, 8, 22, 3), {0.2f, 0.22f, 0.3f, 1});
    return c.Texture();
}

// Pictures are drawn when a panel first needs them, not when it is built.
struct Picture {
    std::unique_ptr<UiTexture> texture;
    std::function<std::unique_ptr<UiTexture>()> draw;
    bool drawn = false;
};

// Built on the first call and kept for the rest of the run. The order fixes the indices: gifts 0
// to 4, skins 5 to 10, locked skin 11, which holds only while PlayerSkinLooks has kSkins entries.
// Textures are held by pointer, so their addresses stay valid for the sprites.
std::vector<Picture>& All() {
    static std::vector<Picture> pictures = [] {
        std::vector<Picture> p;
        p.reserve(RewardPictures::kGifts + RewardPictures::kSkins + 1);
        for (const GiftLook& look : kGiftLooks) {
            p.push_back({nullptr, [look] { return DrawGift(look); }});
        }
        for (const BodyLook& look : PlayerSkinLooks()) {
            p.push_back({nullptr, [look] { return DrawSkin(look); }});
        }
        p.push_back({nullptr, [] { return DrawLocked(); }});
        for (Picture& picture : p) {
            // Clear until drawn.
            picture.texture = std::make_unique<UiTexture>();
            picture.texture->width = RewardPictures::kSize;
            picture.texture->height = RewardPictures::kSize;
            picture.texture->rgba.assign(
                static_cast<size_t>(RewardPictures::kSize) * RewardPictures::kSize * 4, 0);
        }
        return p;
    }();
    return pictures;
}

UiSprite Of(size_t index) {
    UiSprite s;
    s.texture = All()[index].texture.get();
    return s;
}

}  // namespace

UiSprite RewardPictures::Gift(int g) {
    if (g < 1 || g > kGifts) {
        return {};
    }
    return Of(static_cast<size_t>(g - 1));
}

UiSprite RewardPictures::Skin(int k) {
    if (k < 1 || k > kSkins) {
        return {};
    }
    // Skins follow the gifts: skin 1 is index 5 and skin 6 is index 10.
    return Of(static_cast<size_t>(kGifts + k - 1));
}

UiSprite RewardPictures::LockedSkin() {
    return Of(kGifts + kSkins);
}

void RewardPictures::Prepare(const UiSprite& sprite) {
    for (Picture& picture : All()) {
        // Matching by address leaves sprites from elsewhere alone, and the drawn flag makes later
        // calls cheap.
        if (picture.texture.get() == sprite.texture && !picture.drawn) {
            picture.drawn = true;
            // Saved first because the assignment below replaces the whole texture, its version
            // included, while the object keeps its address.
            const uint64_t version = picture.texture->version;
            *picture.texture = std::move(*picture.draw());
            picture.texture->version = version + 1;  // the new pixels go up again
        }
    }
}

}  // namespace rv
