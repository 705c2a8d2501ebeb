// Map pictures: the cache key, the names that may become files, the
// overview's framing, and that headless runs neither draw nor register.
// The drawing and the cache themselves need a GPU: MapPicturesWindow runs
// under xvfb-run from tests/cli/window_checks.sh.
#include "presentation/MapPictures.h"

#include "app/Game.h"
#include "content/MapScene.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/render/Camera.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/Transform.h"
#include "platform/storage/DataFolder.h"
#include "platform/testing/TestWorld.h"
#include "platform/ui/UiSprites.h"
#include "progress/Maps.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rv {
namespace {

namespace fs = std::filesystem;

TEST(MapPictures, KeyFollowsTheMapText) {
    const std::string map = R"({"name": "Arena 3", "boxes": []})";
    const std::string key = MapPictures::Key(map);
    // 16 hexadecimal digits. The file name tests below count on this length.
    ASSERT_EQ(key.size(), 16u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(MapPictures::Key(map), key);
    EXPECT_NE(MapPictures::Key(R"({"name": "Arena 4", "boxes": []})"), key);
    EXPECT_NE(MapPictures::Key(""), key);
}

// Letters, digits, underscores and hyphens pass, up to 64 characters. A dot, slash or blank is
// refused, so a name can neither leave the folder nor bring its own extension.
TEST(MapPictures, OnlyPlainNamesBecomeFiles) {
    const std::map<std::string, bool> cases = {
        {"map_arena1", true},
        {"map_arena1_icon", true},
        {"Map-2", true},
        {"", false},
        {"../prefs", false},
        {"maps/arena1", false},
        {"a b", false},
        {"name.png", false},
        {std::string(65, 'a'), false},
        {std::string(64, 'a'), true},
    };
    for (const auto& [name, usable] : cases) {
        EXPECT_EQ(MapPictures::UsableName(name), usable) << name;
    }
}

// Makes a box that spans half its size to each side of its centre: 20 wide around x 0 covers -10
// to 10.
GameObject* Floor(TestWorld& world, const Vec3& centre, const Vec3& size, bool walkable) {
    GameObject* o = world.Create("Box");
    o->transform()->SetPosition(centre);
    o->transform()->SetLocalScale(size);
    o->AddComponent<NavMeshSource>()->walkable = walkable;
    return o;
}

TEST(MapPictures, BoundsAreTheWalkableFloorsWithRoomAbove) {
    TestWorld world;
    Vec3 min, max;
    EXPECT_FALSE(MapPictures::ArenaBounds(world.scene(), min, max)) << "no floor, no arena";
    Floor(world, {0, -0.5f, 0}, {20, 1, 30}, true);
    // Covers x 6 to 10, z 9 to 15 and y 0 to 1.2, so it touches the big floor's sides without
    // widening them and raises only the top.
    Floor(world, {8, 0.6f, 12}, {4, 1.2f, 6}, true);  // a raised platform
    // If this counted, x would reach from -200 to 200 and z to 200.5.
    Floor(world, {0, 20, 200}, {400, 40, 1}, false);  // a wall far away: not floor
    ASSERT_TRUE(MapPictures::ArenaBounds(world.scene(), min, max));
    EXPECT_NEAR(min.x, -10, 1e-4f);
    EXPECT_NEAR(max.x, 10, 1e-4f);
    EXPECT_NEAR(min.z, -15, 1e-4f);
    EXPECT_NEAR(max.z, 15, 1e-4f);
    EXPECT_NEAR(min.y, -1, 1e-4f);
    EXPECT_GT(max.y, 1.2f + 1.5f) << "heads on the platform are inside";
}

TEST(MapPictures, TheWholeBoxFillsTheFrameFromAbove) {
    struct Case {
        Vec3 min, max;
        int width, height;
    };
    const Case cases[] = {
        {{-10, -1, -14}, {10, 3, 14}, 384, 256},  // a long arena, wide picture
        {{-10, -1, -14}, {10, 3, 14}, 128, 128},  // the same as an icon
        {{-18, -1, -6}, {18, 2, 6}, 384, 256},    // wide and shallow
        {{30, 0, 40}, {34, 4, 44}, 128, 128},     // small and far from the origin
    };
    for (const Case& c : cases) {
        TestWorld world;
        auto* cam = world.Create("Eye")->AddComponent<Camera>();
        RenderTarget target(c.width, c.height);
        cam->SetTargetTexture(&target);
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        // The aspect must be that of the target, here 1.5 or 1, because the corners are projected
        // back through the same camera below.
        MapPictures::FrameBox(*cam, c.min, c.max, aspect);
        EXPECT_GT(cam->transform()->position().y, c.max.y) << "seen from above";
        // The forward vector has length 1, so -1 would be straight down; -0.9 is a slope of about
        // 64 degrees below the horizon.
        EXPECT_GT(cam->transform()->forward().y, -0.9f) << "at a slant, not straight down";
        float reach = 0;  // how far out from the middle the farthest corner lands
        // The three bits of k choose the low or high side on x, y and z, which gives the eight
        // corners: k = 5 is high x, low y, high z.
        for (int k = 0; k < 8; ++k) {
            const Vec3 p(k & 1 ? c.max.x : c.min.x, k & 2 ? c.max.y : c.min.y,
                         k & 4 ? c.max.z : c.min.z);
            const Vec3 v = cam->WorldToViewportPoint(p);
            // The z of a viewport point is its distance in front of the camera, so a corner
            // outside the clip planes would be cut from the picture.
            EXPECT_GT(v.z, cam->nearClipPlane);
            EXPECT_LT(v.z, cam->farClipPlane);
            EXPECT_GE(v.x, 0.0f);
            EXPECT_LE(v.x, 1.0f);
            EXPECT_GE(v.y, 0.0f);
            EXPECT_LE(v.y, 1.0f);
            // With every corner inside 0 to 1 this cannot pass 0.5. More than 0.4 means that some
            // corner comes within a tenth of the picture's size of an edge, so a camera placed
            // much too far back fails.
            reach = std::max({reach, std::abs(v.x - 0.5f), std::abs(v.y - 0.5f)});
        }
        EXPECT_GT(reach, 0.4f) << "the arena fills the picture";
        // The target is destroyed before the world, being declared later, so the camera must let
        // go of it first.
        cam->SetTargetTexture(nullptr);
    }
}

TEST(MapPictures, HeadlessDrawsAndRegistersNothing) {
    // The process id keeps test runs at the same time out of each other's folders.
    const fs::path dir =
        fs::temp_directory_path() / ("raravedu-mappics-" + std::to_string(getpid()));
    RunOptions options;
    options.headless = true;
    options.scene = 2;
    options.dataDir = dir.string();
    options.logLevel = "warn";
    {
        // The inner block ends the game before its data folder is deleted.
        Game game(options);
        std::string error;
        ASSERT_TRUE(game.Init(error)) << error;
        MapPictures::Refresh(game.scene());
        UiSprite sprite;
        EXPECT_FALSE(UiSprites::Find(Maps::Shared().maps[1].image, sprite));
        EXPECT_FALSE(fs::exists(dir / "MapPictures"));
        EXPECT_EQ(game.scene().ActiveBuildIndex(), 2);
    }
    fs::remove_all(dir);
}

// The pictures shipped with the game are drawn from the maps as they are
// now: a map file edited without running scripts/map-pictures fails here.
TEST(MapPictures, ShippedPicturesMatchTheirMaps) {
    std::vector<std::string> problems;
    std::string error;
    // The result tells whether the check could be made; wrong pictures do not make it false but
    // are listed in problems. Both have to be looked at.
    ASSERT_TRUE(MapPictures::CheckFolder(MapPictures::ShippedFolder(), problems, error)) << error;
    std::string all;
    for (const std::string& p : problems) {
        all += "\n  " + p;
    }
    EXPECT_TRUE(problems.empty()) << "run scripts/map-pictures:" << all;
}

// Finds the file of a picture by its name without knowing the key, or returns an empty string when
// there is none.
std::string ShippedName(const std::string& name) {
    for (const auto& f : fs::directory_iterator(MapPictures::ShippedFolder())) {
        const std::string file = f.path().filename().string();
        // The 21 characters are a hyphen, the 16 digits of the key and ".png". The length check
        // keeps a name from matching a longer one that starts alike: for "Map", the file of
        // "Map-2" begins with "Map-" too but is two characters too long.
        if (file.starts_with(name + "-") && file.size() == name.size() + 21) {
            return file;
        }
    }
    return {};
}

// Spoils a copy of the shipped folder in five ways, each on a different map, and expects the exact
// list of complaints.
TEST(MapPictures, TheCheckNamesEveryPictureThatIsWrong) {
    const fs::path dir =
        fs::temp_directory_path() / ("raravedu-mappics-check-" + std::to_string(getpid()));
    // Copying onto files that already exist is an error, so leftovers of an earlier run with the
    // same process id go first.
    fs::remove_all(dir);
    fs::copy(MapPictures::ShippedFolder(), dir);
    Maps list;
    std::string error;
    ASSERT_TRUE(Maps::LoadAsset(Maps::kAssetPath, list, error)) << error;
    const std::vector<MapInfo>& maps = list.maps;
    // Maps 1 to 5 are used below, so six entries are needed.
    ASSERT_GT(maps.size(), 5u);
    const std::string missing = ShippedName(maps[1].image), damaged = ShippedName(maps[2].icon),
                      small = ShippedName(maps[3].image), old = ShippedName(maps[4].icon),
                      cut = ShippedName(maps[5].image);
    ASSERT_FALSE(missing.empty() || damaged.empty() || small.empty() || old.empty() || cut.empty());
    fs::remove(dir / missing);
    std::ofstream(dir / damaged, std::ios::trunc) << "not a picture";
    PixelImage tiny;
    tiny.width = tiny.height = 8;
    tiny.channels = 3;
    // Three bytes for each of the 64 pixels. The file is a valid picture, so only its size can be
    // complained about.
    tiny.pixels.assign(8 * 8 * 3, 90);
    ASSERT_TRUE(WritePng((dir / small).string(), tiny));
    // Same name and length but another key. This one rename gives two complaints: the expected
    // file is missing, and the new one belongs to no map.
    const std::string stale = maps[4].icon + "-0123456789abcdef.png";
    fs::rename(dir / old, dir / stale);
    fs::resize_file(dir / cut, 200);  // a whole header, then nothing

    std::vector<std::string> problems;
    ASSERT_TRUE(MapPictures::CheckFolder(dir, problems, error)) << error;
    // Sets are compared, so the order in which the folder is read does not matter.
    const std::set<std::string> found(problems.begin(), problems.end());
    const std::set<std::string> expected = {
        missing + ": missing",
        damaged + ": not a picture",
        cut + ": not a picture",
        small + ": 8x8, not 384x256",
        old + ": missing",
        stale + ": no map's picture (drawn from another version of its map?)",
    };
    EXPECT_EQ(found, expected);
    fs::remove_all(dir);
}

// ---- with a GPU ------------------------------------------------------------

using FileTimes = std::map<std::string, fs::file_time_type>;

// Takes the name and last write time of each file. Two such snapshots are equal only if no file
// was added, removed or given a new write time, which is how the tests below tell kept pictures
// from redrawn ones. The folder must exist, or the iterator throws.
FileTimes Files(const fs::path& folder) {
    FileTimes out;
    for (const auto& f : fs::directory_iterator(folder)) {
        out[f.path().filename().string()] = fs::last_write_time(f.path());
    }
    return out;
}

// Distinct colours in a sample of the picture: a drawn arena has many.
size_t Colours(const UiTexture& t) {
    std::set<uint32_t> seen;
    // Looks at one pixel in seven, four bytes each, which is enough to tell a scene from a flat
    // fill. Red, green and blue are packed into one number and alpha is left out.
    for (size_t i = 0; i + 3 < t.rgba.size(); i += 4 * 7) {
        seen.insert(t.rgba[i] | t.rgba[i + 1] << 8 | t.rgba[i + 2] << 16);
    }
    return seen.size();
}

// A small window on the first arena, its files under `dir`.
RunOptions SmallWindow(const fs::path& dir) {
    RunOptions options;
    options.scene = 2;
    options.width = 270;
    options.height = 480;
    options.screenshot = (dir / "shot.png").string();
    options.dataDir = (dir / "data").string();
    options.logLevel = "warn";
    return options;
}

// Takes one cache folder through a series of runs, each building on the files the one before left
// behind, so the steps cannot be reordered.
TEST(MapPicturesWindow, DrawnOnceKeptAndDrawnAgainWhenDamaged) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "run under xvfb-run";
    }
    const fs::path dir =
        fs::temp_directory_path() / ("raravedu-mappics-win-" + std::to_string(getpid()));
    {
        Game game(SmallWindow(dir));
        std::string error;
        ASSERT_TRUE(game.Init(error)) << error;
        const std::vector<MapInfo>& maps = Maps::Shared().maps;
        const fs::path folder = DataFolder::Path() / "MapPictures";
        const fs::path noShipped = dir / "none";  // as if the game shipped no pictures

        // The flag allows drawing; with false, only pictures already kept are taken. The last
        // argument is the folder to look in for shipped pictures.
        MapPictures::Refresh(game.scene(), true, noShipped);
        EXPECT_EQ(game.scene().ActiveBuildIndex(), 2) << "the map first loaded is back";
        // Refresh is called on a running map, so it must hand that map back in working order, not
        // just with the right index.
        EXPECT_TRUE(CheckMapScene(game.scene()));
        FileTimes first = Files(folder);
        ASSERT_EQ(first.size(), 2 * maps.size()) << "a picture and an icon per map";
        for (const MapInfo& m : maps) {
            UiSprite image, icon;
            ASSERT_TRUE(UiSprites::Find(m.image, image)) << m.image;
            ASSERT_TRUE(UiSprites::Find(m.icon, icon)) << m.icon;
            EXPECT_EQ(image.texture->width, MapPictures::kImageWidth);
            EXPECT_EQ(image.texture->height, MapPictures::kImageHeight);
            EXPECT_EQ(icon.texture->width, MapPictures::kIconSize);
            EXPECT_GT(Colours(*image.texture), 40u) << m.image << " is a real picture";
        }
        UiSprite one, other;
        ASSERT_TRUE(UiSprites::Find(maps[1].image, one));
        ASSERT_TRUE(UiSprites::Find(maps[2].image, other));
        EXPECT_NE(one.texture->rgba, other.texture->rgba) << "each map its own picture";

        // Kept: a second run draws nothing.
        MapPictures::Refresh(game.scene(), true, noShipped);
        EXPECT_EQ(Files(folder), first);

        // A damaged picture, a missing icon and an old picture of another
        // version of a map's file: the first two drawn again, the last removed.
        const std::string damaged = maps[3].image, missing = maps[4].icon;
        // Looks in the first snapshot and not on disk, so a name is still found after its file is
        // deleted. The maps do not change during the test, so keys and file names stay the same
        // from run to run.
        const auto named = [&first](const std::string& name) {
            for (const auto& [file, time] : first) {
                if (file.starts_with(name + "-") && file.size() == name.size() + 21) {
                    return file;
                }
            }
            return std::string();
        };
        const std::string damagedFile = named(damaged), missingFile = named(missing);
        ASSERT_FALSE(damagedFile.empty());
        ASSERT_FALSE(missingFile.empty());
        std::ofstream(folder / damagedFile, std::ios::trunc) << "not a picture";
        fs::remove(folder / missingFile);
        const std::string old = damaged + "-0123456789abcdef.png";
        std::ofstream(folder / old) << "an older map";
        // Read after the damage, which itself changed the time. Compared with the time in the
        // first snapshot, the later check would pass even if nothing had been drawn again.
        const auto before = fs::last_write_time(folder / damagedFile);

        MapPictures::Refresh(game.scene(), true, noShipped);
        const FileTimes third = Files(folder);
        // The same count as at first: the missing icon is back and the old picture is gone.
        EXPECT_EQ(third.size(), first.size());
        EXPECT_FALSE(third.contains(old));
        ASSERT_TRUE(third.contains(missingFile));
        EXPECT_NE(third.at(damagedFile), before);
        for (const auto& [file, time] : first) {
            if (file != damagedFile && file != missingFile) {
                EXPECT_EQ(third.at(file), time) << file << " was kept";
            }
        }
        EXPECT_EQ(game.scene().ActiveBuildIndex(), 2);

        // Only taking the kept ones (a screenshot run): a damaged one is left
        // as it is and shows no picture.
        std::ofstream(folder / damagedFile, std::ios::trunc) << "not a picture";
        MapPictures::Refresh(game.scene(), false, noShipped);
        UiSprite none;
        EXPECT_FALSE(UiSprites::Find(damaged, none));
        EXPECT_TRUE(UiSprites::Find(missing, none));
        std::ifstream left(folder / damagedFile);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(left), {}), "not a picture");
        left.close();

        // Cut short behind a whole header: kept by the check, found out when
        // shown, removed then and drawn again by the next run.
        MapPictures::Refresh(game.scene(), true, noShipped);
        const std::string cut = maps[5].image, cutFile = named(cut);
        ASSERT_FALSE(cutFile.empty());
        fs::resize_file(folder / cutFile, 200);
        MapPictures::Refresh(game.scene(), true, noShipped);
        // Still 200 bytes, so this run took the file as good and did not draw it again.
        EXPECT_EQ(fs::file_size(folder / cutFile), 200u);
        // Looking the sprite up is what reads the whole file, fails and removes it, so this line
        // must come before the check that the file is gone.
        EXPECT_FALSE(UiSprites::Find(cut, none));
        EXPECT_FALSE(fs::exists(folder / cutFile));
        MapPictures::Refresh(game.scene(), true, noShipped);
        EXPECT_TRUE(UiSprites::Find(cut, none));
        EXPECT_GT(fs::file_size(folder / cutFile), 200u);
    }
    fs::remove_all(dir);
}

// A fresh install shows the shipped pictures and draws only the maps whose
// shipped picture is missing or damaged; the shipped files are never touched.
TEST(MapPicturesWindow, ShippedPicturesShownAndOnlyTheBadOnesDrawn) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "run under xvfb-run";
    }
    const fs::path dir =
        fs::temp_directory_path() / ("raravedu-mappics-ship-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const fs::path shipped = dir / "shipped";
    // The copy creates the last folder but not its parent, so the parent has to be there first.
    fs::create_directories(dir);
    fs::copy(MapPictures::ShippedFolder(), shipped);
    {
        Game game(SmallWindow(dir));
        std::string error;
        ASSERT_TRUE(game.Init(error)) << error;
        const std::vector<MapInfo>& maps = Maps::Shared().maps;
        const fs::path folder = DataFolder::Path() / "MapPictures";
        // Names are read from the real shipped folder; the copy uses the same ones, and they stay
        // known after a file is removed from it.
        const std::string missing = ShippedName(maps[3].image), damaged = ShippedName(maps[4].icon),
                          cut = ShippedName(maps[5].image);
        ASSERT_FALSE(missing.empty() || damaged.empty() || cut.empty());
        fs::remove(shipped / missing);
        std::ofstream(shipped / damaged, std::ios::trunc) << "not a picture";
        fs::resize_file(shipped / cut, 200);  // a whole header, then nothing
        // Taken after the three files were spoiled, so any later difference is the game's doing.
        const FileTimes before = Files(shipped);

        MapPictures::Refresh(game.scene(), true, shipped);
        EXPECT_EQ(game.scene().ActiveBuildIndex(), 2) << "the map first loaded is back";
        EXPECT_TRUE(CheckMapScene(game.scene()));
        FileTimes drawn = Files(folder);
        // Only the missing and the damaged one. The cut file still has its whole header and passes
        // for good until it is shown.
        EXPECT_EQ(drawn.size(), 2u);
        EXPECT_TRUE(drawn.contains(missing));
        EXPECT_TRUE(drawn.contains(damaged));
        for (const MapInfo& m : maps) {
            UiSprite image, icon;
            // Looking this one up would already reveal the damage, which is left for the step
            // below.
            if (m.image == maps[5].image) {
                continue;
            }
            ASSERT_TRUE(UiSprites::Find(m.image, image)) << m.image;
            ASSERT_TRUE(UiSprites::Find(m.icon, icon)) << m.icon;
            EXPECT_EQ(image.texture->width, MapPictures::kImageWidth);
            EXPECT_EQ(icon.texture->height, MapPictures::kIconSize);
            EXPECT_GT(Colours(*image.texture), 40u) << m.image << " is a real picture";
        }

        // The cut one is found out when shown: none this run, drawn the next,
        // and the shipped file is left as it came.
        UiSprite none;
        EXPECT_FALSE(UiSprites::Find(maps[5].image, none));
        MapPictures::Refresh(game.scene(), true, shipped);
        drawn = Files(folder);
        // The failed lookup is what makes this run draw it. The new file goes to the data folder,
        // while the shipped one stays at 200 bytes.
        EXPECT_TRUE(drawn.contains(cut));
        EXPECT_TRUE(UiSprites::Find(maps[5].image, none));
        EXPECT_EQ(Files(shipped), before);
        EXPECT_EQ(fs::file_size(shipped / cut), 200u);
        EXPECT_EQ(game.scene().ActiveBuildIndex(), 2);

        // Once drawn here, what is shown is the picture drawn here.
        MapPictures::Refresh(game.scene(), true, shipped);
        // The snapshot now holds all three drawn pictures, so equality means that a further run
        // drew none of them again.
        EXPECT_EQ(Files(folder), drawn);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rv
