/*
 * Draws the start screen's logo animations in code, one 256 by 256 RGBA picture per requested
 * frame. A path is parsed into a frame number, and that number alone sets the positions, sizes and
 * angles, so frames can be made in any order. Shapes share one fill routine that turns distance
 * from an edge into coverage and blends over what is already there, so later calls land on top. A
 * wrong stem or an out-of-range frame returns false before the output image is touched.
 */
#include "content/LogoFrames.h"

#include "platform/core/Math.h"
#include "platform/resources/Pictures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace rv {
namespace {

// The frame functions use literal coordinates around a centre of 128, so changing this crops or
// shifts the drawings instead of scaling them.
constexpr int kSize = 256;

// A picture being drawn: colours over a clear background, edges smoothed
// over one pixel.
class Canvas {
public:
    explicit Canvas(PixelImage& image) : image_(image) {
        image_.width = image_.height = kSize;
        image_.channels = 4;
        image_.pixels.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
    }

    void Disc(float cx, float cy, float r, Color c) {
        Fill(cx, cy, r + 1, c, [&](float x, float y) { return r - std::hypot(x - cx, y - cy); });
    }
    // A ring from angle `from` sweeping `sweep` degrees (clockwise from up).
    void Arc(float cx, float cy, float r, float width, float from, float sweep, Color c) {
        Fill(cx, cy, r + width, c, [&](float x, float y) {
            const float d = width * 0.5f - std::fabs(std::hypot(x - cx, y - cy) - r);
            float a = std::atan2(x - cx, cy - y) * 180.0f / math::kPi - from;
            a = std::fmod(a + 720.0f, 360.0f);
            return a <= sweep ? d : -1.0f;
        });
    }
    void Band(float y0, float y1, float x0, float x1, Color c) {
        Fill(kSize * 0.5f, kSize * 0.5f, kSize, c, [&](float x, float y) {
            return std::min({y - y0, y1 - y, x - x0, x1 - x});
        });
    }

private:
    // `inside` gives the distance in pixels into the shape (negative outside).
    template <typename Inside>
    void Fill(float cx, float cy, float reach, Color c, Inside inside) {
        // Clipping the box to the image keeps the index in Over within the buffer; a shape wholly
        // outside gives an empty loop.
        const int x0 = std::max(0, static_cast<int>(cx - reach));
        const int x1 = std::min(kSize - 1, static_cast<int>(cx + reach) + 1);
        const int y0 = std::max(0, static_cast<int>(cy - reach));
        const int y1 = std::min(kSize - 1, static_cast<int>(cy + reach) + 1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // Sampling at the pixel centre and adding 0.5 puts half coverage on the edge
                // itself: distance -0.5 gives 0, 0 gives 0.5, and 0.5 gives 1.
                const float cover =
                    std::clamp(
                        inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) + 0.5f,
                        0.0f, 1.0f) *
                    c.a;
                if (cover > 0) {
                    Over(x, y, c, cover);
                }
            }
        }
    }
    void Over(int x, int y, Color c, float a) {
        uint8_t* p = &image_.pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
        const float below = p[3] / 255.0f;
        // Colours are stored unmultiplied by alpha, so the mix is divided by the combined alpha.
        // Fill calls this only for cover above zero, which keeps the divisor from being zero.
        const float out = a + below * (1 - a);
        const float rgb[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            const float mixed = (rgb[i] * a + p[i] / 255.0f * below * (1 - a)) / out;
            p[i] = static_cast<uint8_t>(std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255));
        }
        p[3] = static_cast<uint8_t>(std::lround(out * 255));
    }

    PixelImage& image_;
};

const Color kOrange{0.96f, 0.56f, 0.2f, 1};
const Color kRed{0.88f, 0.12f, 0.14f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kBlue{0.25f, 0.55f, 0.95f, 1};

// Frame number at the end of `path` after `stem`; -1 when it is not one.
int FrameOf(std::string_view path, std::string_view stem) {
    // The stem takes the first two zeros and at least three digits must follow:
    // "LogoMarca/Marca_assina_00012" leaves "012", giving 12. Trailing characters make it -1.
    if (path.substr(0, stem.size()) != stem || path.size() < stem.size() + 3) {
        return -1;
    }
    const std::string_view digits = path.substr(stem.size());
    int n = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc() && end == digits.data() + digits.size() ? n : -1;
}

// Ease out with a small overshoot, 0 at t 0 and 1 from t 1.
float Pop(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float s = 1.7f;
    const float u = t - 1;
    // The peak is about 1.1 near t 0.58, so callers need room for a shape 10% over its final size.
    return 1 + u * u * ((s + 1) * u + s);
}

void Ball(Canvas& c, float cx, float cy, float r, float spin) {
    c.Disc(cx, cy, r, kRed);
    // Two seams that turn with the ball.
    c.Arc(cx, cy, r * 0.62f, r * 0.12f, spin, 120, kWhite);
    c.Arc(cx, cy, r * 0.62f, r * 0.12f, spin + 180, 120, kWhite);
    c.Disc(cx - r * 0.35f, cy - r * 0.38f, r * 0.16f, {1, 1, 1, 0.55f});
}

bool Marca(std::string_view path, PixelImage& out) {
    const int n = FrameOf(path, "LogoMarca/Marca_assina_00");
    if (n < 0 || n > 45) {
        return false;
    }
    Canvas c(out);
    const float f = static_cast<float>(n);
    // The ring grows 15 degrees a frame: half drawn at frame 12, closed at 24, just as the ball
    // reaches full size.
    c.Arc(128, 128, 100, 16, 0, std::min(360.0f, f / 24.0f * 360.0f), kOrange);
    const float r = 62 * Pop((f - 8) / 16);
    if (r > 0.5f) {
        Ball(c, 128, 128, r, f * 6);
    }
    if (n >= 30) {
        // A glint runs round the ring once it is whole.
        c.Arc(128, 128, 100, 18, (f - 30) * 24, 26, {1, 0.95f, 0.8f, 0.9f});
    }
    return true;
}

bool Titulo(std::string_view path, PixelImage& out) {
    const int n = FrameOf(path, "LogoTitulo/Titulo_00");
    if (n < 0 || n > 30) {
        return false;
    }
    Canvas c(out);
    const float f = static_cast<float>(n);
    c.Band(176, 188, 128 - 110 * Pop(f / 10), 128 + 110 * Pop(f / 10), kOrange);
    for (int i = 0; i < 3; ++i) {
        // Each ball drops in later than the one before and bounces once.
        const float t = std::clamp((f - 4 - 5 * static_cast<float>(i)) / 10, 0.0f, 1.0f);
        // The cosine is zero at t 1/3 and 1, the two landings; between them, at t 2/3, the ball is
        // back up by a third of 130, about 43 pixels.
        const float bounce = std::fabs(std::cos(t * math::kPi * 1.5f)) * (1 - t);
        // A ball still waiting has t exactly 0 and sits at 18 - 200 = -182, out of the picture. At
        // rest its lower edge is 148 + 26 = 174, just above the band.
        const float y = 148 - 130 * bounce - (t == 0 ? 200 : 0);
        Ball(c, 58 + 70 * static_cast<float>(i), y, 26, f * 12 + 40 * static_cast<float>(i));
    }
    return true;
}

bool Bola(std::string_view path, PixelImage& out) {
    const int n = FrameOf(path, "LogoBola/Bola_00");
    if (n < 0 || n > 44) {
        return false;
    }
    Canvas c(out);
    const float f = static_cast<float>(n);
    c.Disc(128, 128, 110, {kBlue.r, kBlue.g, kBlue.b, 0.35f});
    Ball(c, 128, 128, 80 * Pop(f / 12), f * 8);
    return true;
}

}  // namespace

// Each key equals the folder part of the stem its function checks, so the two must change
// together.
void RegisterLogoFrames() {
    Pictures::Register("LogoMarca", Marca);
    Pictures::Register("LogoTitulo", Titulo);
    Pictures::Register("LogoBola", Bola);
}

}  // namespace rv
