/*
 * Checks how BuildList::Parse turns the text of a build list into scene definitions, or refuses
 * it. A good list holds a loader followed by maps. A bad one must return false, leave the caller's
 * vector as it was and give an error that starts with the file, line, column and problem. Maps are
 * checked against the shared ball list, so tests that expect a map file to pass load that list
 * first.
 */
#include "content/BuildList.h"

#include "platform/core/Log.h"
#include "progress/Balls.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

constexpr const char* kLoader = R"({ "name": "Loader", "kind": "loader" })";
constexpr const char* kArena =
    R"({ "name": "Arena 1", "kind": "map", "file": "maps/arena1.json" })";

// Puts 13 characters before the first entry, which therefore starts at column 14; the columns
// expected in the bad cases count on this.
std::string List(const std::string& scenes) {
    return R"({ "scenes": [)" + scenes + "] }";
}

TEST(BuildList, ReadsTheLoaderThenTheMaps) {
    std::vector<SceneDefinition> scenes;
    std::string error;
    // Maps are checked against the ball list, as at start-up.
    ASSERT_TRUE(Balls::LoadShared(error)) << error;
    ASSERT_TRUE(BuildList::Parse(
        "build.json", List(std::string(kLoader) + ", " + kArena + ", " + kArena), scenes, error))
        << error;
    // The same map listed twice is accepted and gives two entries.
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0].name, "Loader");
    EXPECT_EQ(scenes[2].name, "Arena 1");
    EXPECT_TRUE(scenes[1].build);
}

// Map files are checked together; whatever order that takes, the problem
// reported is the first one down the list, be it a map file or an entry.
TEST(BuildList, TheFirstProblemDownTheListIsTheOneReported) {
    std::string error;
    ASSERT_TRUE(Balls::LoadShared(error)) << error;
    // Starts with a comma because it is always appended after an earlier entry.
    auto missing = [](const char* file) {
        return Str(R"(, { "name": "A", "kind": "map", "file": "maps/)", file, R"(.json" })");
    };
    // Three good maps. After the loader at index 0 they fill 1 to 3, which puts none_a at 4; three
    // more fill 5 to 7, and none_b comes at 8.
    const std::string arenas = Str(", ", kArena, ", ", kArena, ", ", kArena);
    const struct {
        std::string scenes;
        std::string wanted;
    } cases[] = {
        {Str(kLoader, arenas, missing("none_a"), arenas, missing("none_b")),
         "scenes[4].file cannot be used: "},
        {Str(kLoader, arenas, missing("none_a"), R"(, { "name": "B", "kind": "menu" })"),
         "scenes[4].file cannot be used: "},
        {Str(kLoader, R"(, { "name": "B", "kind": "menu" })", missing("none_a")),
         "scenes[1].kind must be"},
    };
    for (const auto& c : cases) {
        std::vector<SceneDefinition> scenes;
        EXPECT_FALSE(BuildList::Parse("build.json", List(c.scenes), scenes, error));
        EXPECT_NE(error.find(c.wanted), std::string::npos) << error;
        // In the first case none_b is missing too, but the error may speak only of the earlier
        // problem.
        EXPECT_EQ(error.find("none_b"), std::string::npos) << error;
    }
    // Many maps at once: each entry gets a map of its own.
    std::string many = kLoader;
    for (int i = 0; i < 40; ++i) {
        many += Str(", ", kArena);
    }
    std::vector<SceneDefinition> scenes;
    ASSERT_TRUE(BuildList::Parse("build.json", List(many), scenes, error)) << error;
    ASSERT_EQ(scenes.size(), 41u);
    // This includes the loader at index 0, whose build must be set as well.
    for (const SceneDefinition& s : scenes) {
        EXPECT_TRUE(s.build) << s.name;
    }
}

struct BadList {
    const char* name;
    std::string text;
    std::string message;  // the whole start of the error: file:line:column and the problem
    // GoogleTest finds this through argument-dependent lookup and prints the case's name instead
    // of the bytes of the struct.
    friend void PrintTo(const BadList& b, std::ostream* os) { *os << b.name; }
};

class BadBuildListTest : public ::testing::TestWithParam<BadList> {};

TEST_P(BadBuildListTest, IsRefusedWithThePlaceAndTheReason) {
    std::vector<SceneDefinition> scenes(1);
    // A marked entry, so that clearing or refilling the vector on a failed parse would show.
    scenes[0].name = "untouched";
    std::string error;
    EXPECT_FALSE(BuildList::Parse("build.json", GetParam().text, scenes, error));
    EXPECT_EQ(scenes[0].name, "untouched");
    EXPECT_TRUE(error.starts_with(GetParam().message)) << error;
}

// Columns count from 1, and a bad field is placed at its value, not its key. UnknownKind: the
// loader starts at 14 and is 38 long, the comma and space take 2, so the second entry starts at
// 54; its kind value lies 23 further on, at 77. DeepValue: document, list and entry make three
// levels, and the first bracket of the value, at column 24, is the fourth, so the bracket at 85
// opens level 65. The lambda at the end names the tests, so names must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBuildListTest,
    ::testing::Values(
        BadList{"NumberOverflow", R"({"scenes":[{"name":"Loader","kind":"loader","x":1e999}]})",
                "build.json:1:49: number overflow"},
        BadList{"Malformed", "{\n \"scenes\": [\n", "build.json:3:1: syntax error"},
        BadList{"NotAnObject", "[]", "build.json:1:1: the document must be an object"},
        BadList{"NoScenes", "{}", "build.json:1:1: the document needs a list \"scenes\""},
        BadList{"OnlyTheLoader", List(kLoader),
                "build.json:1:13: scenes must hold at least 2 entries, found 1"},
        BadList{"UnknownField",
                List(std::string(kLoader) + R"(, { "name": "A", "kind": "map", "fil": "x" })"),
                "build.json:1:91: scenes[1].fil is not a known field"},
        BadList{"UnknownKind", List(std::string(kLoader) + R"(, { "name": "A", "kind": "menu" })"),
                "build.json:1:77: scenes[1].kind must be \"loader\" or \"map\""},
        BadList{"MapFirst", List(std::string(kArena) + ", " + kArena),
                "build.json:1:43: scenes[0].kind must be \"loader\""},
        BadList{"SecondLoader", List(std::string(kLoader) + ", " + kLoader),
                "build.json:1:82: scenes[1].kind must be \"map\""},
        BadList{"MapWithoutFile",
                List(std::string(kLoader) + R"(, { "name": "A", "kind": "map" })"),
                "build.json:1:54: scenes[1] a map needs a string field \"file\""},
        BadList{"MissingMapFile",
                List(std::string(kLoader) +
                     R"(, { "name": "A", "kind": "map", "file": "maps/none.json" })"),
                "build.json:1:92: scenes[1].file cannot be used: "},
        BadList{"WrongType", List(std::string(R"({ "name": 7, "kind": "loader" }, )") + kArena),
                "build.json:1:24: scenes[0].name must be a string, found 7"},
        BadList{"DeepValue",
                List(R"({ "name": )" + std::string(3000, '[') + std::string(3000, ']') + "}"),
                "build.json:1:85: nested deeper than 64 levels"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace rv
