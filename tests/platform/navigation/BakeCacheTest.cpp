#include "NavWorld.h"

#include "platform/navigation/detail/BakeCache.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace rv {
namespace {

namespace fs = std::filesystem;
using test::NavLog;
using test::NavWorld;

class BakeCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "raravedu-nav-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
        folder = base / "navmesh";
    }
    void TearDown() override { fs::remove_all(base); }

    // A floor split by a wall with a door, plus a crate when asked: builds
    // it in a fresh world with the cache on and returns the path through the door.
    std::vector<Vec3> BuildAndRoute(NavWorld& w, bool crate = false) {
        w.nav.SetBakeCache(folder);
        w.Floor();
        w.WallWithDoor(0, 1.5f);
        if (crate) {
            w.Box("crate", Vec3(-5, 1, 5), Vec3(2, 2, 2));
        }
        EXPECT_TRUE(w.Build());
        NavMeshPath path;
        w.nav.CalculatePath(Vec3(-6, 0, -6), Vec3(6, 0, 6), path);
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
        return path.corners;
    }
    [[nodiscard]] std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder)) {
            files.push_back(e.path());
        }
        return files;
    }

    fs::path base;
    fs::path folder;
};

TEST_F(BakeCacheTest, UnchangedGeometryIsReadBackAndGivesTheSameMesh) {
    NavWorld first;
    const std::vector<Vec3> built = BuildAndRoute(first);
    EXPECT_FALSE(first.nav.meshFromCache());
    ASSERT_EQ(Files().size(), 1u);

    NavWorld second;
    EXPECT_EQ(BuildAndRoute(second), built);
    EXPECT_TRUE(second.nav.meshFromCache());
    EXPECT_EQ(second.nav.polygonCount(), first.nav.polygonCount());

    // Other geometry is another file, never the first one's mesh.
    NavWorld changed;
    (void)BuildAndRoute(changed, true);
    EXPECT_FALSE(changed.nav.meshFromCache());
    EXPECT_EQ(Files().size(), 2u);
    NavMeshHit hit;
    EXPECT_FALSE(changed.nav.SamplePosition(Vec3(-5, 2, 5), hit, 0.5f));
}

void Damage(const fs::path& file, const std::string& how) {
    std::vector<char> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (how == "cut in half") {
        bytes.resize(bytes.size() / 2);
    } else if (how == "one byte changed") {
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
    } else if (how == "empty") {
        bytes.clear();
    } else if (how == "some other file") {
        const std::string text = "not a mesh at all";
        bytes.assign(text.begin(), text.end());
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(BakeCacheTest, DamagedFileIsBuiltAgainWithALogLineAndReplaced) {
    for (const char* how : {"cut in half", "one byte changed", "empty", "some other file",
                            "well-formed but not tile layers"}) {
        SCOPED_TRACE(how);
        fs::remove_all(folder);
        NavWorld first;
        const std::vector<Vec3> built = BuildAndRoute(first);
        ASSERT_EQ(Files().size(), 1u);
        const fs::path file = Files().front();
        if (std::string(how) == "well-formed but not tile layers") {
            // Passes the checksum: only the layer checks can refuse it.
            detail::BakedMesh bad;
            bad.tilesX = bad.tilesZ = 1;
            bad.layers = {std::vector<unsigned char>(200, 7)};
            std::string why;
            const uint64_t key = std::stoull(file.stem().string(), nullptr, 16);
            ASSERT_TRUE(detail::WriteBake(file, key, bad, why)) << why;
        } else {
            Damage(file, how);
        }

        NavLog log;
        NavWorld again;
        EXPECT_EQ(BuildAndRoute(again), built);
        EXPECT_FALSE(again.nav.meshFromCache());
        EXPECT_EQ(log.Count("is damaged"), 1);

        NavWorld third;
        EXPECT_EQ(BuildAndRoute(third), built);
        EXPECT_TRUE(third.nav.meshFromCache());
    }
}

TEST_F(BakeCacheTest, FolderThatCannotBeWrittenStillBuildsAndSaysSo) {
    fs::create_directories(base);
    std::ofstream(folder) << "a file where the folder should be";
    NavLog log;
    NavWorld w;
    EXPECT_FALSE(BuildAndRoute(w).empty());
    EXPECT_FALSE(w.nav.meshFromCache());
    EXPECT_EQ(log.Count("is not cached"), 1);
}

}  // namespace
}  // namespace rv
