// Size of the drawable surface in pixels and its density, set by the window
// (or by the headless run). Safe-area insets are pixels from each edge; a
// strip reserved at the bottom (the ad banner) counts as unsafe too, so the
// screens' canvases leave room for it.
#pragma once

namespace rv {

struct SafeArea {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class Screen {
public:
    [[nodiscard]] static int Width() { return width_; }
    [[nodiscard]] static int Height() { return height_; }
    [[nodiscard]] static float Dpi() { return dpi_; }
    [[nodiscard]] static SafeArea Safe() {
        SafeArea s = safe_;
        s.bottom += reservedBottom_;
        return s;
    }
    [[nodiscard]] static float ReservedBottom() { return reservedBottom_; }
    static void ReserveBottom(float pixels) { reservedBottom_ = pixels > 0 ? pixels : 0; }
    static void Set(int width, int height, float dpi = 160.0f) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
        dpi_ = dpi > 0 ? dpi : 160.0f;
    }
    static void SetSafeArea(SafeArea s) { safe_ = s; }

private:
    static inline int width_ = 540;
    static inline int height_ = 960;
    static inline float dpi_ = 160.0f;
    static inline SafeArea safe_{};
    static inline float reservedBottom_ = 0;
};

}  // namespace rv
