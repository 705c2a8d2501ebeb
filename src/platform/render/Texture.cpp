/*
 * Makes and edits pictures whose bytes may be drawn late. A generator allocates its texture at
 * once, with the default fill, but only stores the drawing in draw_. The first pixel access runs
 * it through Draw(), which empties draw_ beforehand, so the SetPixel calls inside a generator do
 * not start it again. SetPixel does not raise the version.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace rv {
namespace {
std::atomic<uint64_t> g_nextTextureId{1};

uint8_t ToByte(float v) {
    // Clamping first keeps the cast in range: 1.5 gives 255, and 0.5 gives 127.5, which rounds to
    // 128.
    return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f));
}

std::array<uint8_t, 4> ToBytes(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Color Mix(Color a, Color b, float t) {
    return {math::Lerp(a.r, b.r, t), math::Lerp(a.g, b.g, t), math::Lerp(a.b, b.b, t),
            math::Lerp(a.a, b.a, t)};
}

// Lattice value in [0, 1] for integer coordinates, wrapped to `period`.
float Lattice(int x, int y, int period, uint32_t seed) {
    // The remainder of a negative number is negative, so period is added once more: -1 with period
    // 4 gives 3. Noise asks for column ix + 1, which wraps to 0 at the right edge and makes the
    // picture tile.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the largest value gives exactly 1.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease.
float Smooth(float t) {
    return t * t * (3 - 2 * t);
}
}  // namespace

Texture::Texture() : Texture(1, 1) {}

Texture::Texture(int width, int height, Color fill)
    : id_(g_nextTextureId++), width_(std::max(width, 1)), height_(std::max(height, 1)) {
    const std::array<uint8_t, 4> bytes = ToBytes(fill);
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        std::copy(bytes.begin(), bytes.end(), pixels_.begin() + static_cast<ptrdiff_t>(i));
    }
}

Color Texture::GetPixel(int x, int y) const {
    Draw();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f,
            pixels_[i + 3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    // A pending generator must run before the write, or it would later paint over this pixel.
    Draw();
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
}

std::shared_ptr<Texture> Texture::Checker(int size, int cells, Color a, Color b) {
    auto t = std::make_shared<Texture>(size, size);
    // The texture comes in as a parameter; capturing the shared pointer would make an undrawn
    // texture own itself and never be freed.
    t->draw_ = [cells, a, b](Texture& t) {
        const int n = std::max(cells, 1);
        // Two colours: convert each once.
        const std::array<uint8_t, 4> bytesA = ToBytes(a), bytesB = ToBytes(b);
        auto out = t.pixels_.begin();
        for (int y = 0; y < t.height(); ++y) {
            for (int x = 0; x < t.width(); ++x) {
                // Integer division spreads uneven cells: 10 pixels in 3 cells come out 4, 3 and 3
                // wide.
                const int cx = x * n / t.width();
                const int cy = y * n / t.height();
                const std::array<uint8_t, 4>& bytes = (cx + cy) % 2 == 0 ? bytesA : bytesB;
                out = std::copy(bytes.begin(), bytes.end(), out);
            }
        }
    };
    return t;
}

std::shared_ptr<Texture> Texture::Gradient(int width, int height, Color bottom, Color top) {
    auto t = std::make_shared<Texture>(width, height);
    t->draw_ = [bottom, top](Texture& t) {
        for (int y = 0; y < t.height(); ++y) {
            // The top row reaches exactly 1; a single row takes the bottom colour instead of
            // dividing by zero.
            const float f =
                t.height() > 1 ? static_cast<float>(y) / static_cast<float>(t.height() - 1) : 0;
            const Color c = Mix(bottom, top, f);
            for (int x = 0; x < t.width(); ++x) {
                t.SetPixel(x, y, c);
            }
        }
    };
    return t;
}

std::shared_ptr<Texture> Texture::Noise(int size, float frequency, Color a, Color b,
                                        uint32_t seed) {
    auto t = std::make_shared<Texture>(size, size);
    t->draw_ = [frequency, a, b, seed](Texture& t) {
        // Only a whole period of at least 1 can tile: 3.6 becomes 4 and 0.2 becomes 1.
        const int period = std::max(1, static_cast<int>(std::lround(frequency)));
        // Two octaves of tiling value noise.
        for (int y = 0; y < t.height(); ++y) {
            for (int x = 0; x < t.width(); ++x) {
                float sum = 0, weight = 0, amp = 1;
                for (int octave = 0; octave < 2; ++octave) {
                    const int p = period << octave;
                    const float fx = static_cast<float>(x) / static_cast<float>(t.width()) *
                                     static_cast<float>(p);
                    const float fy = static_cast<float>(y) / static_cast<float>(t.height()) *
                                     static_cast<float>(p);
                    const int ix = static_cast<int>(std::floor(fx));
                    const int iy = static_cast<int>(std::floor(fy));
                    const float tx = Smooth(fx - static_cast<float>(ix));
                    const float ty = Smooth(fy - static_cast<float>(iy));
                    // A separate seed keeps the finer octave from reusing the coarse one's lattice
                    // values.
                    const uint32_t s = seed + static_cast<uint32_t>(octave) * 7919u;
                    const float v0 =
                        math::Lerp(Lattice(ix, iy, p, s), Lattice(ix + 1, iy, p, s), tx);
                    const float v1 =
                        math::Lerp(Lattice(ix, iy + 1, p, s), Lattice(ix + 1, iy + 1, p, s), tx);
                    sum += math::Lerp(v0, v1, ty) * amp;
                    weight += amp;
                    amp *= 0.5f;
                }
                // The weights add up to 1.5, and dividing by them brings the sum back to 0..1.
                t.SetPixel(x, y, Mix(a, b, sum / weight));
            }
        }
    };
    return t;
}

}  // namespace rv
