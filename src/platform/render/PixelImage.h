// An 8-bit picture read back from the GPU or loaded from a file, with PNG
// encoding and decoding. Rows run top to bottom, as in image files.
// `channels` is 3 (RGB) or 4 (RGBA).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

struct PixelImage {
    int width = 0;
    int height = 0;
    int channels = 4;
    std::vector<uint8_t> pixels;  // width * height * channels bytes

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    [[nodiscard]] bool valid() const {
        return width > 0 && height > 0 && (channels == 3 || channels == 4) &&
               pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) *
                                    static_cast<size_t>(channels);
    }
    // Same picture with the alpha channel dropped (or kept, for 3 channels).
    [[nodiscard]] PixelImage ToRgb() const;
};

// PNG bytes of the image; empty (with a log line) for an invalid image.
[[nodiscard]] std::vector<uint8_t> EncodePng(const PixelImage& image);
// Writes the image as a PNG file; false with a log line naming the file on failure.
bool WritePng(const std::string& path, const PixelImage& image);
// Reads a PNG (or any picture stb_image knows) into 3 or 4 channels; false
// with a log line naming the file when it is missing or damaged.
bool LoadImageFile(const std::string& path, PixelImage& out);
// The size of a picture file from its header alone, without decoding it;
// false (silently) for a file that is not a picture.
bool ReadImageSize(const std::string& path, int& width, int& height);

}  // namespace rv
