#include "platform/resources/Pictures.h"

#include "platform/resources/Assets.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace rv {
namespace {

// Every interface picture made here gets a version of its own: a frame
// animation frees one and makes the next of the same size, which the
// allocator likes to put at the same address, and a renderer that knows
// pictures by address and version would keep showing the old one. Far above
// the small versions of pictures that are bumped in place.
uint64_t NextUiVersion() {
    static uint64_t next = uint64_t{1} << 40;
    return ++next;
}

std::map<std::string, Pictures::Maker, std::less<>>& Makers() {
    static std::map<std::string, Pictures::Maker, std::less<>> makers;
    return makers;
}

// RGBA, whatever the source had.
PixelImage WithAlpha(const PixelImage& in) {
    if (in.channels == 4) {
        return in;
    }
    PixelImage out;
    out.width = in.width;
    out.height = in.height;
    out.channels = 4;
    out.pixels.resize(static_cast<size_t>(in.width) * static_cast<size_t>(in.height) * 4);
    for (size_t p = 0, n = out.pixels.size() / 4; p < n; ++p) {
        for (int c = 0; c < 3; ++c) {
            out.pixels[4 * p + c] = in.pixels[3 * p + c];
        }
        out.pixels[4 * p + 3] = 255;
    }
    return out;
}

}  // namespace

void Pictures::Register(std::string folder, Maker maker) {
    Makers()[std::move(folder)] = std::move(maker);
}

void Pictures::Unregister(std::string_view folder) {
    if (auto it = Makers().find(folder); it != Makers().end()) {
        Makers().erase(it);
    }
}

bool Pictures::Load(std::string_view path, PixelImage& out) {
    const size_t slash = path.find('/');
    if (slash != std::string_view::npos) {
        if (auto it = Makers().find(path.substr(0, slash)); it != Makers().end()) {
            return it->second(path, out) && out.valid();
        }
    }
    const std::filesystem::path file = Assets::Path(std::string(path) + ".png");
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        return false;
    }
    return LoadImageFile(file.string(), out) && out.valid();
}

TexturePtr Pictures::LoadTexture(std::string_view path) {
    PixelImage image;
    if (!Load(path, image)) {
        return nullptr;
    }
    image = WithAlpha(image);
    auto t = std::make_shared<Texture>(image.width, image.height);
    // Textures keep their rows bottom to top.
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(
            image.pixels.begin() + static_cast<std::ptrdiff_t>(row * y), row,
            t->pixels().begin() + static_cast<std::ptrdiff_t>(row * (image.height - 1 - y)));
    }
    t->repeat = false;
    t->Touch();
    return t;
}

std::shared_ptr<UiTexture> Pictures::LoadUiTexture(std::string_view path) {
    PixelImage image;
    if (!Load(path, image)) {
        return nullptr;
    }
    image = WithAlpha(image);
    auto t = std::make_shared<UiTexture>();
    t->version = NextUiVersion();
    t->width = image.width;
    t->height = image.height;
    t->rgba.resize(image.pixels.size());
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(row * y), row,
                    t->rgba.begin() + static_cast<std::ptrdiff_t>(row * (image.height - 1 - y)));
    }
    return t;
}

}  // namespace rv
