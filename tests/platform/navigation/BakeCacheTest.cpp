/*
 * Builds small worlds with the navigation mesh cache switched on and checks when a mesh is read
 * back, when it is built again and which files get removed. The fixture gives each test its own
 * temporary directory, and BuildAndRoute runs a fresh world against the cache folder in it, so the
 * files on disk are all that two builds share. Comparing path corners then tells whether a cached
 * mesh behaves like the built one. The pruning tests mostly skip the build and hand PruneBakes
 * small files whose write times are set back, because the last write time stands for the last use.
 */
#include "NavWorld.h"

#include "platform/navigation/detail/BakeCache.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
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
        // mkdtemp overwrites the X's in place, so it needs a writable buffer, and afterwards
        // pattern holds the name of the directory it made.
        std::string pattern = (fs::temp_directory_path() / "raravedu-nav-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
        // Not created here: a build makes it when needed, and one test puts a plain file in its
        // place.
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
            // Covers x -6 to -4 and z 4 to 6, well off the route through the door, so the geometry
            // differs while the path stays complete.
            w.Box("crate", Vec3(-5, 1, 5), Vec3(2, 2, 2));
        }
        // EXPECT and not ASSERT, since ASSERT macros return without a value and this method
        // returns one.
        EXPECT_TRUE(w.Build());
        NavMeshPath path;
        w.nav.CalculatePath(Vec3(-6, 0, -6), Vec3(6, 0, 6), path);
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
        return path.corners;
    }
    // Needs an existing folder, as directory_iterator throws without one. The order is
    // unspecified, so front() is only meaningful while there is a single file.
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
    // The point lies on the crate's top face, 1 m from its sides and 2 m above the floor, so a 0.5
    // m search could only hit mesh on the crate itself.
    EXPECT_FALSE(changed.nav.SamplePosition(Vec3(-5, 2, 5), hit, 0.5f));
}

// Rewrites the file in place according to `how`; a word it doesn't know puts the same bytes back.
void Damage(const fs::path& file, const std::string& how) {
    std::vector<char> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (how == "cut in half") {
        bytes.resize(bytes.size() / 2);
    } else if (how == "one byte changed") {
        // XOR with a nonzero value is sure to change the byte, and the length stays the same, so
        // the size alone can't give the damage away.
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
    } else if (how == "empty") {
        bytes.clear();
    } else if (how == "some other file") {
        const std::string text = "not a mesh at all";
        bytes.assign(text.begin(), text.end());
    }
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next build reads them.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(BakeCacheTest, DamagedFileIsBuiltAgainWithALogLineAndReplaced) {
    for (const char* how : {"cut in half", "one byte changed", "empty", "some other file",
                            "well-formed but not tile layers"}) {
        SCOPED_TRACE(how);
        // Without this the next round would read back the good file that the last round left
        // behind.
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
            // The file name is the key in hexadecimal: a stem of 00000000000000aa gives 170.
            // Writing under the same key leaves the layers as the only thing wrong.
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

        // A further build that does come from the cache shows that the rebuild replaced the
        // damaged file.
        NavWorld third;
        EXPECT_EQ(BuildAndRoute(third), built);
        EXPECT_TRUE(third.nav.meshFromCache());
    }
}

TEST_F(BakeCacheTest, FolderThatCannotBeWrittenStillBuildsAndSaysSo) {
    fs::create_directories(base);
    // A plain file under this name keeps a directory from being made there.
    std::ofstream(folder) << "a file where the folder should be";
    NavLog log;
    NavWorld w;
    EXPECT_FALSE(BuildAndRoute(w).empty());
    EXPECT_FALSE(w.nav.meshFromCache());
    EXPECT_EQ(log.Count("is not cached"), 1);
}

// A file of `name` last used `age` ago.
void Aged(const fs::path& file, std::chrono::hours age) {
    // Written before the time is set, since writing would bring the time back to now.
    std::ofstream(file) << "x";
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

TEST_F(BakeCacheTest, PruningRemovesOnlyOldUnusedFilesOfItsOwn) {
    using std::chrono::hours;
    fs::create_directories(folder);
    const fs::path inUse = folder / "00000000000000aa.nav";
    struct Case {
        const char* name;
        hours age;
        bool stays;
    };
    // The last three rows show which names count as the cache's own: other extensions, too few
    // digits and upper-case digits are left alone even at 400 days.
    const Case cases[] = {
        {"00000000000000aa.nav", hours(24 * 365), true},  // the one in use, however old
        {"00000000000000bb.nav", hours(24 * 40), false},  // unused past the age
        {"00000000000000cc.nav", hours(24 * 10), true},
        {"00000000000000dd.nav.tmp123", hours(2), false},  // a crashed write's leftover
        {"00000000000000ee.nav.tmp456", hours(0), true},   // a write under way
        {"00000000000000ff.nav", hours(0), true},          // just used
        {"notes.txt", hours(24 * 400), true},              // not ours
        {"0123.nav", hours(24 * 400), true},
        {"00000000000000AB.nav", hours(24 * 400), true},
    };
    for (const Case& c : cases) {
        Aged(folder / c.name, c.age);
    }
    // The two are bb, unused for 40 days, and dd, a temporary file already 2 hours old.
    EXPECT_EQ(detail::PruneBakes(folder, inUse), 2);
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(folder / c.name), c.stays) << c.name;
    }
}

TEST_F(BakeCacheTest, PastTheLimitTheLeastRecentlyUsedGoButNeverOneInUse) {
    fs::create_directories(folder);
    // Files 1..6 hours old; the oldest is the one in use.
    std::vector<fs::path> files;
    for (int i = 1; i <= 6; ++i) {
        // Fifteen zeros and one digit make the 16 digits a cache file name needs, so this works
        // for i up to 9.
        files.push_back(folder / ("000000000000000" + std::to_string(i) + ".nav"));
        Aged(files.back(), std::chrono::hours(i));
    }
    detail::BakePruning pruning;
    pruning.keep = 3;
    pruning.busy = std::chrono::minutes(90);  // the newest counts as used by another run
    // In use and busy stay whatever the limit; of the rest the newest that fit.
    EXPECT_EQ(detail::PruneBakes(folder, files[5], pruning), 2);
    // Four stay under a limit of 3: file 1 is busy at 60 minutes, file 6 is in use, and 2 and 3
    // are the newest of the rest. Files 4 and 5 go.
    const bool stays[] = {true, true, true, false, false, true};
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(fs::exists(files[i]), stays[i]) << files[i];
    }
}

TEST_F(BakeCacheTest, ReadingMarksAFileUsedAndANewFilePrunesTheOldOnes) {
    NavWorld first;
    (void)BuildAndRoute(first);
    const fs::path file = Files().front();
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 60);
    fs::last_write_time(file, longAgo);
    NavWorld again;
    (void)BuildAndRoute(again);
    ASSERT_TRUE(again.nav.meshFromCache());
    // That is later than one day ago, which leaves ample room for coarse file times.
    EXPECT_GT(fs::last_write_time(file), longAgo + std::chrono::hours(24 * 59));

    const fs::path stale = folder / "0123456789abcdef.nav";
    Aged(stale, std::chrono::hours(24 * 60));
    NavLog log;
    NavWorld changed;
    (void)BuildAndRoute(changed, true);
    EXPECT_FALSE(fs::exists(stale));
    // It was 60 days old too, and survives because reading it renewed its time.
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(Files().size(), 2u);
    EXPECT_EQ(log.Count("removed 1 cached meshes"), 1);
}

}  // namespace
}  // namespace rv
