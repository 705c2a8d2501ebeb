/*
 * Converts pictures between files and memory through stb. Writing goes through EncodePng, which
 * builds the PNG in memory, and WritePng then stores those bytes; loading decodes straight into a
 * PixelImage of 3 or 4 channels. An empty byte vector is the encoder's failure signal, and
 * WritePng depends on it.
 */
#include "platform/render/PixelImage.h"

#include "platform/core/Log.h"

#include <fstream>

// Static linkage keeps these copies of stb private to this file, whoever
// else in the program uses stb.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace rv {
namespace {
// Callback for stb's PNG writer; `context` is the output vector that EncodePng passes in. It
// appends, so output that arrives in several pieces is joined in order.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

PixelImage PixelImage::ToRgb() const {
    // An invalid image is returned unchanged. Past this check there are exactly 4 channels and a
    // matching byte count, which the strides of 4 and 3 below rely on.
    if (channels == 3 || !valid()) {
        return *this;
    }
    PixelImage out{width, height, 3, {}};
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0, j = 0; i < pixels.size(); i += 4, j += 3) {
        out.pixels[j] = pixels[i];
        out.pixels[j + 1] = pixels[i + 1];
        out.pixels[j + 2] = pixels[i + 2];
    }
    return out;
}

std::vector<uint8_t> EncodePng(const PixelImage& image) {
    std::vector<uint8_t> out;
    if (!image.valid()) {
        LogError("render: cannot encode a PNG of a ", image.width, "x", image.height, "x",
                 image.channels, " picture with ", image.pixels.size(), " bytes");
        return out;
    }
    // The last argument is the row stride in bytes; rows are packed without padding, so 100 RGBA
    // pixels take 400.
    const int ok =
        stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, image.channels,
                               image.pixels.data(), image.width * image.channels);
    if (!ok) {
        LogError("render: PNG encoding failed for a ", image.width, "x", image.height, " picture");
        // Partial output is discarded so that callers can take an empty result to mean failure.
        out.clear();
    }
    return out;
}

bool WritePng(const std::string& path, const PixelImage& image) {
    // Encoding comes before the file is opened, because opening truncates it: a picture that
    // cannot be encoded leaves an existing file untouched.
    const std::vector<uint8_t> bytes = EncodePng(image);
    if (bytes.empty()) {
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        LogError("render: cannot open '", path, "' to write a PNG");
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        LogError("render: writing '", path, "' failed");
        return false;
    }
    return true;
}

// `out` is written only after decoding has succeeded, so a failed load leaves the caller's picture
// as it was.
bool LoadImageFile(const std::string& path, PixelImage& out) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 0);
    if (!data) {
        LogError("render: cannot read picture '", path, "': ", stbi_failure_reason());
        return false;
    }
    // `n` is the channel count in the file: 3 stays RGB, 4 stays RGBA, and 1 or 2 become 4.
    const int channels = n == 3 ? 3 : 4;
    if (n != channels) {
        // Grey or grey-alpha pictures: expand to RGBA.
        stbi_image_free(data);
        // Even with 4 channels requested, stb reports the file's own count in `n`, so the code
        // below uses `channels` instead.
        data = stbi_load(path.c_str(), &w, &h, &n, 4);
        if (!data) {
            LogError("render: cannot read picture '", path, "': ", stbi_failure_reason());
            return false;
        }
    }
    out.width = w;
    out.height = h;
    out.channels = channels;
    out.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * channels);
    stbi_image_free(data);
    return true;
}

bool ReadImageSize(const std::string& path, int& width, int& height) {
    int n = 0;
    return stbi_info(path.c_str(), &width, &height, &n) != 0;
}

}  // namespace rv
