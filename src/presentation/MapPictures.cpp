#include "presentation/MapPictures.h"

#include "content/BuildList.h"
#include "match/SceneNames.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTarget.h"
#include "platform/resources/Assets.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/UiSprites.h"
#include "progress/Maps.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

namespace rv {
namespace {

constexpr std::string_view kFolder = "MapPictures";
// Part of every key: a change in how the pictures are drawn draws them again.
constexpr std::string_view kLook = "overview 3: 384x256 128, yaw 28 or 62, pitch 48, fov 30";
// Seen a little from one side, so walls and cover show their faces; turned
// further round when that lays the arena's long side along a wide picture.
constexpr float kYaw = 28;
constexpr float kYawAcross = 62;
constexpr float kPitch = 48;
constexpr float kFov = 30;
constexpr float kHeadRoom = 2.2f;  // above the highest floor: heads, cover, balls in flight

struct Entry {
    int index = 0;
    std::string image, icon;  // names in the map list
    std::string key;
    std::filesystem::path imageFile, iconFile;  // drawn here, in the data folder
    std::filesystem::path imageFrom, iconFrom;  // what is shown; empty until drawn
    bool drawImage = true, drawIcon = true;     // no usable picture, kept or shipped
};

std::string FileName(const std::string& name, const std::string& key) {
    return name + "-" + key + ".png";
}

// Left beside where a picture would be drawn when the shipped one turned out
// unreadable, so the next run draws it rather than trusting that file again.
std::filesystem::path Marker(const std::filesystem::path& kept) {
    std::filesystem::path marker = kept;
    marker += ".unreadable";
    return marker;
}

bool IsHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The picture at half size, each pixel the mean of four.
PixelImage Halve(const PixelImage& big) {
    PixelImage out;
    out.width = big.width / 2;
    out.height = big.height / 2;
    out.channels = big.channels;
    const auto ch = static_cast<size_t>(big.channels);
    const auto bw = static_cast<size_t>(big.width);
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * ch);
    for (size_t y = 0; y < static_cast<size_t>(out.height); ++y) {
        for (size_t x = 0; x < static_cast<size_t>(out.width); ++x) {
            for (size_t c = 0; c < ch; ++c) {
                const size_t a = ((2 * y) * bw + 2 * x) * ch + c;
                const size_t b = ((2 * y + 1) * bw + 2 * x) * ch + c;
                const unsigned sum =
                    big.pixels[a] + big.pixels[a + ch] + big.pixels[b] + big.pixels[b + ch] + 2;
                out.pixels[(y * static_cast<size_t>(out.width) + x) * ch + c] =
                    static_cast<uint8_t>(sum / 4);
            }
        }
    }
    return out;
}

std::shared_ptr<const UiTexture> ToUiTexture(const PixelImage& image) {
    auto t = std::make_shared<UiTexture>();
    t->width = image.width;
    t->height = image.height;
    t->rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    const auto ch = static_cast<size_t>(image.channels);
    for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
        // Interface pictures keep their rows bottom to top.
        const size_t row = static_cast<size_t>(image.height) - 1 - y;
        for (size_t x = 0; x < static_cast<size_t>(image.width); ++x) {
            const uint8_t* p = &image.pixels[(y * static_cast<size_t>(image.width) + x) * ch];
            uint8_t* q = &t->rgba[(row * static_cast<size_t>(image.width) + x) * 4];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            q[3] = ch == 4 ? p[3] : 255;
        }
    }
    return t;
}

// A cached picture that decodes at the size it was drawn.
bool ReadCached(const std::filesystem::path& file, int width, int height, PixelImage& out) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && LoadImageFile(file.string(), out) &&
           out.width == width && out.height == height;
}

// True for a kept picture that can be shown; a file that is there but
// cannot be is said, as it will be drawn again. Only its header is read:
// decoding all of them would hold up the first frame, and one that turns
// out damaged when shown is removed then, to be drawn again next run.
bool Usable(const std::filesystem::path& file, int width, int height) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return false;
    }
    int w = 0, h = 0;
    if (ReadImageSize(file.string(), w, h) && w == width && h == height) {
        return true;
    }
    LogWarning("<MAP PICTURES> ", file.string(), " is damaged; drawing it again");
    return false;
}

// Written beside its place and renamed, so a run cut short leaves no half file.
bool WriteAtomically(const std::filesystem::path& file, const PixelImage& image) {
    std::filesystem::path part = file;
    part += ".part";
    std::error_code ec;
    if (!WritePng(part.string(), image.ToRgb())) {
        return false;
    }
    std::filesystem::rename(part, file, ec);
    if (ec) {
        LogWarning("<MAP PICTURES> cannot put ", file.string(), " in place: ", ec.message());
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

// Older pictures of `name` (other keys) go, so the folder does not grow.
void RemoveOthers(const std::filesystem::path& folder, const std::string& name,
                  const std::string& key) {
    std::error_code ec;
    std::vector<std::filesystem::path> old;
    for (const auto& f : std::filesystem::directory_iterator(folder, ec)) {
        const std::string stem = f.path().stem().string();
        if (f.path().extension() == ".png" && stem.size() == name.size() + 17 &&
            stem.starts_with(name) && stem[name.size()] == '-' &&
            IsHex(std::string_view(stem).substr(name.size() + 1)) &&
            stem.substr(name.size() + 1) != key) {
            old.push_back(f.path());
        }
    }
    for (const auto& f : old) {
        std::filesystem::remove(f, ec);
    }
}

// Every map of the build with the names and key of its pictures.
bool ListMaps(const std::vector<MapInfo>& records, std::vector<Entry>& out, std::string& error) {
    std::vector<std::string> files;
    if (!BuildList::Files(files, error)) {
        return false;
    }
    for (size_t i = 1; i < files.size() && i - 1 < records.size(); ++i) {
        const MapInfo& record = records[i - 1];
        if (!MapPictures::UsableName(record.image) || !MapPictures::UsableName(record.icon)) {
            LogWarning("<MAP PICTURES> map ", i, " (\"", record.name,
                       "\") has picture names that cannot be file names; it gets none");
            continue;
        }
        std::string text;
        if (!Assets::ReadText(files[i], text, error)) {
            return false;
        }
        Entry e;
        e.index = static_cast<int>(i);
        e.image = record.image;
        e.icon = record.icon;
        e.key = MapPictures::Key(text);
        out.push_back(std::move(e));
    }
    return true;
}

bool DrawBoth(Scene& scene, PixelImage& image, PixelImage& icon) {
    return MapPictures::Draw(scene, MapPictures::kImageWidth, MapPictures::kImageHeight, image) &&
           MapPictures::Draw(scene, MapPictures::kIconSize, MapPictures::kIconSize, icon);
}

// Where a picture is shown from: the one drawn here, else the shipped one
// unless it was found unreadable before; empty when it has to be drawn.
std::filesystem::path Source(const std::filesystem::path& kept,
                             const std::filesystem::path& shipped, int width, int height) {
    if (Usable(kept, width, height)) {
        return kept;
    }
    std::error_code ec;
    if (!std::filesystem::exists(Marker(kept), ec) && Usable(shipped, width, height)) {
        return shipped;
    }
    return {};
}

// `file` is decoded when first shown. One that then fails is not used again:
// a picture drawn here is removed, a shipped one (which is never touched) is
// marked, and either way the next run draws it.
void RegisterPicture(const std::string& name, const std::filesystem::path& file,
                     const std::filesystem::path& kept, int width, int height) {
    UiSprites::Register(name, [=]() -> std::shared_ptr<const UiTexture> {
        PixelImage image;
        if (ReadCached(file, width, height, image)) {
            return ToUiTexture(image);
        }
        LogWarning("<MAP PICTURES> ", file.string(), " can no longer be read; ", name,
                   " is shown without its picture and drawn again next run");
        std::error_code ec;
        if (file == kept) {
            std::filesystem::remove(file, ec);
        } else {
            std::ofstream(Marker(kept)) << "unreadable: " << file.string() << "\n";
        }
        return nullptr;
    });
}

}  // namespace

std::string MapPictures::Key(std::string_view mapText) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::string_view s) {
        for (const char c : s) {
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
    };
    mix(kLook);
    mix(mapText);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

bool MapPictures::UsableName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

bool MapPictures::ArenaBounds(const Scene& scene, Vec3& min, Vec3& max) {
    bool any = false;
    min = Vec3(1e9f);
    max = Vec3(-1e9f);
    for (const NavMeshSource* floor : scene.FindObjectsOfType<NavMeshSource>()) {
        if (!floor->walkable || floor->shape != NavMeshSourceShape::Box) {
            continue;
        }
        const Transform* t = floor->transform();
        for (int k = 0; k < 8; ++k) {
            const Vec3 corner(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f);
            const Vec3 p = t->TransformPoint(floor->center + corner * floor->size);
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
        any = true;
    }
    if (any) {
        max.y += kHeadRoom;
    }
    return any;
}

void MapPictures::FrameBox(Camera& camera, const Vec3& min, const Vec3& max, float aspect) {
    const Vec3 centre = (min + max) * 0.5f;
    Transform* t = camera.transform();
    const bool across = (aspect > 1.05f) && (max.z - min.z > max.x - min.x);
    t->SetEulerAngles({kPitch, across ? kYawAcross : kYaw, 0});
    const Vec3 forward = t->forward();
    const Vec3 right = t->right();
    const Vec3 up = t->up();
    const float tanY = std::tan(kFov * 0.5f * math::kDeg2Rad) * 0.94f;  // a small margin
    const float tanX = tanY * aspect;
    // The nearest distance at which every corner is inside the frame.
    float nearest = 0;
    float deepest = 0;
    for (int k = 0; k < 8; ++k) {
        const Vec3 c(k & 1 ? max.x : min.x, k & 2 ? max.y : min.y, k & 4 ? max.z : min.z);
        const Vec3 v = c - centre;
        const float x = std::abs(glm::dot(v, right));
        const float y = std::abs(glm::dot(v, up));
        const float z = glm::dot(v, forward);
        nearest = std::max({nearest, x / tanX - z, y / tanY - z});
        deepest = std::max(deepest, z);
    }
    camera.fieldOfView = kFov;
    t->SetPosition(centre - forward * nearest);
    const float reach = glm::length(max - min);
    camera.nearClipPlane = std::max(0.3f, nearest - reach);
    camera.farClipPlane = nearest + deepest + reach;  // the trees round the walls too
}

bool MapPictures::Draw(Scene& scene, int width, int height, PixelImage& out) {
    RenderSystem* render = RenderSystem::Current();
    Vec3 min, max;
    if (!render || !render->hasGpu() || width <= 0 || height <= 0 ||
        !ArenaBounds(scene, min, max)) {
        return false;
    }
    GameObject* eye = scene.CreateObject("MapOverview");
    auto* cam = eye->AddComponent<Camera>();
    cam->backgroundColor = RenderSettings::Current().fogColor;
    cam->cullingMask = ~(layers::Mask(layers::kFirstPerson) | layers::Mask(layers::kIconStudio));
    RenderTarget target(2 * width, 2 * height);
    cam->SetTargetTexture(&target);
    FrameBox(*cam, min, max, static_cast<float>(width) / static_cast<float>(height));

    // No fog over the arena, shadows all the way across it.
    const RenderSettings saved = RenderSettings::Current();
    RenderSettings& s = RenderSettings::Current();
    s.fogStart = cam->farClipPlane;
    s.fogEnd = cam->farClipPlane * 2;
    s.shadowDistance = cam->farClipPlane;
    PixelImage big;
    const bool drawn = cam->Render() && target.ReadPixels(big) && big.width == 2 * width &&
                       big.height == 2 * height;
    RenderSettings::Current() = saved;

    cam->SetTargetTexture(nullptr);
    cam->SetEnabled(false);
    eye->SetActive(false);
    scene.Destroy(eye);
    if (drawn) {
        out = Halve(big);
    }
    return drawn;
}

std::filesystem::path MapPictures::ShippedFolder() {
    return Assets::Path(kFolder);
}

void MapPictures::Refresh(Scene& scene, bool draw) {
    Refresh(scene, draw, ShippedFolder());
}

void MapPictures::Refresh(Scene& scene, bool draw, const std::filesystem::path& shipped) {
    RenderSystem* render = RenderSystem::Current();
    if (!render || !render->hasGpu()) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<Entry> maps;
    std::string error;
    if (!ListMaps(Maps::Shared().maps, maps, error)) {
        LogWarning("<MAP PICTURES> ", error, "; the map list shows no pictures");
        return;
    }
    const std::filesystem::path folder = DataFolder::Path() / kFolder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    // What needs drawing: the map already loaded first, so that often no
    // other map has to be loaded at all.
    const int first = scene.ActiveBuildIndex();
    std::vector<Entry*> stale;
    size_t kept = 0, fromShipped = 0;
    for (Entry& e : maps) {
        e.imageFile = folder / FileName(e.image, e.key);
        e.iconFile = folder / FileName(e.icon, e.key);
        e.imageFrom =
            Source(e.imageFile, shipped / FileName(e.image, e.key), kImageWidth, kImageHeight);
        e.iconFrom = Source(e.iconFile, shipped / FileName(e.icon, e.key), kIconSize, kIconSize);
        e.drawImage = e.imageFrom.empty();
        e.drawIcon = e.iconFrom.empty();
        kept += static_cast<size_t>(e.imageFrom == e.imageFile) +
                static_cast<size_t>(e.iconFrom == e.iconFile);
        fromShipped += static_cast<size_t>(!e.drawImage && e.imageFrom != e.imageFile) +
                       static_cast<size_t>(!e.drawIcon && e.iconFrom != e.iconFile);
        if (e.drawImage || e.drawIcon) {
            stale.insert(e.index == first ? stale.begin() : stale.end(), &e);
        }
    }

    const size_t needed = stale.size();
    bool loadedOthers = false;
    std::vector<const Entry*> failed;
    if (!draw) {
        failed.assign(stale.begin(), stale.end());
        stale.clear();
    }
    // A map's files are encoded and written on a worker while the next map
    // loads: PNG encoding is about a sixth of drawing them all.
    std::vector<std::pair<Entry*, std::future<bool>>> writing;
    for (Entry* e : stale) {
        if (scene.ActiveBuildIndex() != e->index) {
            loadedOthers = true;
            if (!scene.LoadSceneNow(e->index)) {
                failed.push_back(e);
                continue;
            }
        }
        PixelImage image, icon;
        if ((e->drawImage && !Draw(scene, kImageWidth, kImageHeight, image)) ||
            (e->drawIcon && !Draw(scene, kIconSize, kIconSize, icon))) {
            failed.push_back(e);
            continue;
        }
        writing.emplace_back(e, std::async(std::launch::async, [e, image = std::move(image),
                                                                icon = std::move(icon)] {
                                 return (!e->drawImage || WriteAtomically(e->imageFile, image)) &&
                                        (!e->drawIcon || WriteAtomically(e->iconFile, icon));
                             }));
    }
    for (auto& [e, written] : writing) {
        if (!written.get()) {
            failed.push_back(e);
            continue;
        }
        RemoveOthers(folder, e->image, e->key);
        RemoveOthers(folder, e->icon, e->key);
        if (e->drawImage) {
            e->imageFrom = e->imageFile;
            std::filesystem::remove(Marker(e->imageFile), ec);
        }
        if (e->drawIcon) {
            e->iconFrom = e->iconFile;
            std::filesystem::remove(Marker(e->iconFile), ec);
        }
    }
    if (loadedOthers) {
        scene.LoadSceneNow(first);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    Log("<MAP PICTURES> ", maps.size(), " maps: ", needed - failed.size(), " drawn, ",
        failed.size(), " without; of their pictures ", fromShipped, " shipped, ", kept, " kept in ",
        folder.string(), " (", ms, " ms)");
    for (const Entry& e : maps) {
        if (std::find(failed.begin(), failed.end(), &e) != failed.end()) {
            UiSprites::Unregister(e.image);
            UiSprites::Unregister(e.icon);
            if (draw) {
                LogWarning("<MAP PICTURES> ", e.image,
                           " could not be drawn; the map list shows none");
            }
            continue;
        }
        RegisterPicture(e.image, e.imageFrom, e.imageFile, kImageWidth, kImageHeight);
        RegisterPicture(e.icon, e.iconFrom, e.iconFile, kIconSize, kIconSize);
    }
}

bool MapPictures::WriteAll(Scene& scene, const std::filesystem::path& folder, std::string& error) {
    std::vector<Entry> maps;
    if (!ListMaps(Maps::Shared().maps, maps, error)) {
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    const int first = scene.ActiveBuildIndex();
    bool ok = true;
    for (const Entry& e : maps) {
        PixelImage image, icon;
        if (!scene.LoadSceneNow(e.index) || !DrawBoth(scene, image, icon)) {
            error = "map " + std::to_string(e.index) + " could not be drawn (is there a GPU?)";
            ok = false;
            break;
        }
        if (!WriteAtomically(folder / FileName(e.image, e.key), image) ||
            !WriteAtomically(folder / FileName(e.icon, e.key), icon)) {
            error = "cannot write the pictures into " + folder.string();
            ok = false;
            break;
        }
        RemoveOthers(folder, e.image, e.key);
        RemoveOthers(folder, e.icon, e.key);
    }
    if (first >= 0) {
        scene.LoadSceneNow(first);
    }
    return ok;
}

bool MapPictures::CheckFolder(const std::filesystem::path& folder,
                              std::vector<std::string>& problems, std::string& error) {
    // The shipped list, whatever this run made of the shared one.
    Maps list;
    std::vector<Entry> maps;
    if (!Maps::LoadAsset(Maps::kAssetPath, list, error) || !ListMaps(list.maps, maps, error)) {
        return false;
    }
    std::vector<std::string> wanted;
    const auto check = [&](const std::string& name, const std::string& key, int width, int height) {
        const std::string file = FileName(name, key);
        wanted.push_back(file);
        // Decoded whole: a file cut short behind its header fails only here.
        PixelImage image;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(folder / file, ec)) {
            problems.push_back(file + ": missing");
        } else if (!LoadImageFile((folder / file).string(), image)) {
            problems.push_back(file + ": not a picture");
        } else if (image.width != width || image.height != height) {
            problems.push_back(file + ": " + std::to_string(image.width) + "x" +
                               std::to_string(image.height) + ", not " + std::to_string(width) +
                               "x" + std::to_string(height));
        }
    };
    for (const Entry& e : maps) {
        check(e.image, e.key, kImageWidth, kImageHeight);
        check(e.icon, e.key, kIconSize, kIconSize);
    }
    std::error_code ec;
    std::vector<std::string> unused;
    for (const auto& f : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = f.path().filename().string();
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) {
            unused.push_back(name + ": no map's picture (drawn from another version of its map?)");
        }
    }
    std::sort(unused.begin(), unused.end());
    problems.insert(problems.end(), unused.begin(), unused.end());
    return true;
}

}  // namespace rv
