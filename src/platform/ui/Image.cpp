/*
 * Turns a sprite, or a plain colour when there is no texture, into vertices in a mesh builder.
 * Populate settles the colour and texture, pairs the layout rect with the sprite's UV rect in a
 * Quad, may fit that to the sprite's aspect, and hands it to the simple, sliced or filled path.
 * The filled paths cut a piece out of the rect and look up its UVs against the uncut quad, so the
 * picture is revealed rather than squeezed. The helpers keep no state of their own.
 */
#include "platform/ui/Image.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/GrayscaleTextures.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rv {
namespace {

// A layout rect with the UVs of its two corners; y grows upwards, so `min` is the bottom-left.
struct Quad {
    Vec2 min, max;  // layout pixels
    Vec2 uvMin, uvMax;
};

// Maps a point of the rect linearly to UVs. With x from 100 to 300 and u from 0 to 0.5, x = 150
// gives t = 0.25 and u = 0.125. An axis of zero size yields uvMin instead of a division by zero.
Vec2 UvAt(const Quad& q, Vec2 p) {
    const Vec2 size = q.max - q.min;
    const Vec2 t((size.x != 0 ? (p.x - q.min.x) / size.x : 0),
                 (size.y != 0 ? (p.y - q.min.y) / size.y : 0));
    return q.uvMin + (q.uvMax - q.uvMin) * t;
}

// The largest rect of the sprite's aspect inside `q`, centred.
Quad FitAspect(const Quad& q, Vec2 spriteSize) {
    // The negated tests also catch NaN sizes, which a plain `<= 0` would let through.
    if (!(spriteSize.x > 0) || !(spriteSize.y > 0)) {
        return q;
    }
    const Vec2 size = q.max - q.min;
    const float aspect = spriteSize.x / spriteSize.y;
    Vec2 fitted = size;
    // A rect wider than the sprite's aspect is limited by its height: 300x100 with a square sprite
    // becomes 100x100. Otherwise the width stays and the height is cut.
    if (size.x / std::max(size.y, 1e-6f) > aspect) {
        fitted.x = size.y * aspect;
    } else {
        fitted.y = size.x / aspect;
    }
    const Vec2 centre = (q.min + q.max) * 0.5f;
    return {centre - fitted * 0.5f, centre + fitted * 0.5f, q.uvMin, q.uvMax};
}

// Keeps the share `amount` of the rect, measured from one side. With x from 0 to 200 and amount
// 0.25, the left origin keeps 0..50 and Right keeps 150..200. Any origin other than Right or Top,
// Natural included, fills from the left or the bottom.
void AddLinearFill(UiMeshBuilder& mesh, const Quad& q, FillMethod method, FillOrigin origin,
                   float amount, const Color& c) {
    Quad part = q;
    if (method == FillMethod::Horizontal) {
        const float x = q.min.x + (q.max.x - q.min.x) * amount;
        const float xr = q.max.x - (q.max.x - q.min.x) * amount;
        if (origin == FillOrigin::Right) {
            part.min.x = xr;
        } else {
            part.max.x = x;
        }
    } else {
        const float y = q.min.y + (q.max.y - q.min.y) * amount;
        const float yt = q.max.y - (q.max.y - q.min.y) * amount;
        if (origin == FillOrigin::Top) {
            part.min.y = yt;
        } else {
            part.max.y = y;
        }
    }
    mesh.AddQuad(part.min, part.max, UvAt(q, part.min), UvAt(q, part.max), c);
}

// Start direction of a radial fill in the unit square.
Vec2 RadialStart(FillOrigin origin) {
    switch (origin) {
        case FillOrigin::Right:
            return {1, 0};
        case FillOrigin::Bottom:
            return {0, -1};
        case FillOrigin::Left:
            return {-1, 0};
        // Natural and Top both start pointing up.
        default:
            return {0, 1};
    }
}

// The direction `degrees` away from `start`, turning clockwise or not.
Vec2 Turn(Vec2 start, float degrees, bool clockwise) {
    // With y up, positive angles turn counter-clockwise, so clockwise negates them: (0, 1) turned
    // 90 degrees clockwise becomes (1, 0).
    const float a = (clockwise ? -degrees : degrees) * math::kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    return {start.x * c - start.y * s, start.x * s + start.y * c};
}

// Where a ray from the centre of the square [-1,1]^2 leaves it.
Vec2 OnSquare(Vec2 d) {
    // Dividing by the larger component puts it at exactly 1 or -1: (0.5, 0.866) lands on the top
    // edge at about (0.577, 1).
    const float m = std::max(std::abs(d.x), std::abs(d.y));
    return m > 0 ? d / m : Vec2(0);
}

// A pie of `amount` turns as a triangle fan over the rect: the centre, the
// boundary point at the start, every corner the sweep passes, the end point.
// Angles are taken in the rect's unit square, so a round sprite stretched
// into an ellipse still shows `amount` of its area.
void AddRadialFill(UiMeshBuilder& mesh, const Quad& q, FillOrigin origin, bool clockwise,
                   float amount, const Color& c) {
    const float sweep = amount * 360.0f;
    const Vec2 start = RadialStart(origin);
    std::vector<Vec2> rim;
    rim.push_back(OnSquare(start));
    // Every start lies in the middle of an edge, so corners come at 45, 135, 225 and 315 degrees.
    // Amount 0.5 sweeps 180 degrees and passes two of them, giving four rim points and three
    // triangles. The strict comparison leaves out a corner the sweep just reaches, since the end
    // point adds it.
    for (int corner = 0; 45.0f + 90.0f * static_cast<float>(corner) < sweep; ++corner) {
        rim.push_back(OnSquare(Turn(start, 45.0f + 90.0f * static_cast<float>(corner), clockwise)));
    }
    rim.push_back(OnSquare(Turn(start, sweep, clockwise)));

    const Vec2 centre = (q.min + q.max) * 0.5f;
    const Vec2 half = (q.max - q.min) * 0.5f;
    auto place = [&](Vec2 unit) { return centre + unit * half; };
    const uint32_t hub = mesh.AddVertex(centre, UvAt(q, centre), c);
    std::vector<uint32_t> ids;
    ids.reserve(rim.size());
    for (const Vec2& r : rim) {
        const Vec2 p = place(r);
        ids.push_back(mesh.AddVertex(p, UvAt(q, p), c));
    }
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        // Keep every triangle counter-clockwise whichever way the pie turns.
        if (clockwise) {
            mesh.AddTriangle(hub, ids[i + 1], ids[i]);
        } else {
            mesh.AddTriangle(hub, ids[i], ids[i + 1]);
        }
    }
}

// Cuts the rect into up to nine quads along four x and four y positions. Positions use the scaled
// and possibly shrunk borders, while UVs use the unscaled border pixels, so a corner samples the
// same part of the sprite at any drawn size.
void AddSliced(UiMeshBuilder& mesh, const Quad& q, const UiSprite& sprite, float borderScale,
               const Color& c) {
    const Vec2 spriteSize = sprite.PixelSize();
    if (!(spriteSize.x > 0) || !(spriteSize.y > 0)) {
        mesh.AddQuad(q.min, q.max, q.uvMin, q.uvMax, c);
        return;
    }
    // Borders: left, bottom, right, top; shrunk together when the rect is too small.
    Vec4 b = glm::max(sprite.border, Vec4(0)) * borderScale;
    const Vec2 size = q.max - q.min;
    // Borders of 40 and 60 in a rect 50 wide give sx = 0.5, so they become 20 and 30 and leave no
    // middle. Each axis shrinks independently.
    const float sx = b.x + b.z > size.x && b.x + b.z > 0 ? size.x / (b.x + b.z) : 1.0f;
    const float sy = b.y + b.w > size.y && b.y + b.w > 0 ? size.y / (b.y + b.w) : 1.0f;
    b.x *= sx;
    b.z *= sx;
    b.y *= sy;
    b.w *= sy;
    // Borders as fractions of the sprite; multiplying by uvSize below places them inside the
    // sprite's own UV rect.
    const Vec4 ub = glm::max(sprite.border, Vec4(0)) /
                    Vec4(spriteSize.x, spriteSize.y, spriteSize.x, spriteSize.y);
    const Vec2 uvSize = q.uvMax - q.uvMin;
    const float xs[4] = {q.min.x, q.min.x + b.x, q.max.x - b.z, q.max.x};
    const float ys[4] = {q.min.y, q.min.y + b.y, q.max.y - b.w, q.max.y};
    const float us[4] = {q.uvMin.x, q.uvMin.x + ub.x * uvSize.x, q.uvMax.x - ub.z * uvSize.x,
                         q.uvMax.x};
    const float vs[4] = {q.uvMin.y, q.uvMin.y + ub.y * uvSize.y, q.uvMax.y - ub.w * uvSize.y,
                         q.uvMax.y};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Zero borders or a squeezed-out middle leave empty strips; a sprite without borders
            // ends up as one quad.
            if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) {
                continue;
            }
            mesh.AddQuad({xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]},
                         {us[col + 1], vs[row + 1]}, c);
        }
    }
}

}  // namespace

void Image::SetNativeSize() {
    auto* rt = GetComponent<RectTransform>();
    const Vec2 size = sprite.PixelSize();
    if (rt && size.x > 0 && size.y > 0) {
        // Equal anchors make the anchor span zero, so sizeDelta alone sets the size.
        rt->anchorMax = rt->anchorMin;
        rt->sizeDelta = size;
    }
}

void Image::Populate(UiMeshBuilder& mesh, const UiRect& rect, const UiDrawContext& ctx) {
    if (!(rect.width > 0) || !(rect.height > 0)) {
        return;
    }
    Color c = MultiplyColors(TintedColor(), material.tint);
    const UiTexture* texture = sprite.texture;
    // Colour and texture are multiplied when drawn, so both have to be grey. The colour collapses
    // to its luminance with alpha kept; the texture is swapped only when the context provides
    // `grayscale`.
    if (material.grayscale) {
        const float y = Luminance(c.r, c.g, c.b);
        c = {y, y, y, c.a};
        if (texture && ctx.grayscale) {
            texture = ctx.grayscale->Get(texture);
        }
    }
    if (c.a <= 0) {
        return;
    }
    mesh.SetTexture(texture);
    Quad q{{rect.x, rect.y},
           {rect.x + rect.width, rect.y + rect.height},
           {sprite.uv.x, sprite.uv.y},
           {sprite.uv.x + sprite.uv.width, sprite.uv.y + sprite.uv.height}};
    if (!texture) {
        q.uvMin = Vec2(0);
        q.uvMax = Vec2(1);
    }
    // Sliced images ignore preserveAspect and cover the whole rect.
    if (preserveAspect && type != ImageType::Sliced && texture) {
        q = FitAspect(q, sprite.PixelSize());
    }
    switch (type) {
        case ImageType::Simple:
            mesh.AddQuad(q.min, q.max, q.uvMin, q.uvMax, c);
            break;
        case ImageType::Sliced:
            // Border pixels times sliceScale are canvas units, and ctx.scale turns those into
            // layout pixels: a border of 20 at scales 1 and 2 is drawn 40 wide.
            AddSliced(mesh, q, sprite, sliceScale * ctx.scale, c);
            break;
        case ImageType::Filled: {
            // std::clamp would pass NaN through, so a fill amount that is not finite counts as 0
            // and draws nothing.
            const float amount = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0;
            if (amount <= 0) {
                break;
            }
            if (fillMethod == FillMethod::Radial360) {
                AddRadialFill(mesh, q, fillOrigin, fillClockwise, amount, c);
            } else {
                AddLinearFill(mesh, q, fillMethod, fillOrigin, amount, c);
            }
            break;
        }
    }
}

}  // namespace rv
