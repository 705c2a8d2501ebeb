/*
 * Covers how the map list is read from JSON and shared. Parse checks each entry and either fills
 * the list or returns false with an error that gives file, line, column and field. LoadAsset is
 * run on the real maps.json, while LoadShared fills one process-wide list that the game then edits
 * in place.
 */
#include "progress/Maps.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// Builds a list of empty entries, such as {"maps": [{}, {}]} for 2, to test the length limits
// without caring about fields.
std::string ListOf(size_t count) {
    std::string text = "{\"maps\": [";
    for (size_t i = 0; i < count; ++i) {
        text += i == 0 ? "{}" : ", {}";
    }
    return text + "]}";
}

TEST(Maps, AuthoredListOpensOnlyTheTutorial) {
    Maps list;
    std::string error;
    ASSERT_TRUE(Maps::LoadAsset("maps.json", list, error)) << error;
    ASSERT_EQ(list.maps.size(), 33u);  // the tutorial and 32 arenas, as long as "MAPS"
    EXPECT_EQ(list.maps[0].stars, 1);
    EXPECT_TRUE(list.maps[0].available);
    for (size_t i = 1; i < list.maps.size(); ++i) {
        EXPECT_EQ(list.maps[i].stars, 0) << i;
        EXPECT_FALSE(list.maps[i].available) << i;
    }
    for (const MapInfo& map : list.maps) {
        EXPECT_FALSE(map.image.empty()) << map.name;
    }
}

// The flag is derived from the stars field: 9 and 5 open a map, 0 keeps it closed. An empty entry
// takes the defaults, which include 0 stars and so a closed map.
TEST(Maps, AvailableFollowsTheStarCode) {
    Maps list;
    std::string error;
    ASSERT_TRUE(Maps::Parse(
        "m.json", R"({"maps": [{"stars": 9, "nota": 1}, {"stars": 0}, {"stars": 5}, {}]})", list,
        error))
        << error;
    ASSERT_EQ(list.maps.size(), 4u);
    EXPECT_TRUE(list.maps[0].available);
    EXPECT_FALSE(list.maps[1].available);
    EXPECT_TRUE(list.maps[2].available);
    EXPECT_FALSE(list.maps[3].available);
    EXPECT_EQ(list.maps[3].name, "Map");
    EXPECT_EQ(list.maps[3].price, 100);
}

TEST(Maps, BadListsAreNamedWithTheirLine) {
    const std::pair<std::string, const char*> cases[] = {
        {"{\"maps\": [\n {\"stars\": 3}]}",
         "m.json:2:12: maps[0].stars must be a star code (0, 1, 5, 7 or 9), found 3"},
        {"{\"maps\": [\n {\"stars\": 10}]}",
         "m.json:2:12: maps[0].stars must be a star code (0, 1, 5, 7 or 9), found 10"},
        {"{\"maps\": [{},\n {\"nota\": 1.5}]}",
         "m.json:2:11: maps[1].nota must be from 0 to 1, found 1.5"},
        {"{\"maps\": [{},\n {\"nota\": -0.1}]}",
         "m.json:2:11: maps[1].nota must be from 0 to 1, found -0.1"},
        {"{\"maps\": [{\"price\": -1}]}",
         "m.json:1:21: maps[0].price must be at least 0, found -1"},
        {"{\"maps\": [{\"available\": true}]}",
         "m.json:1:25: maps[0].available is not a known field (expected one of: name, image, icon, "
         "stars, nota, price)"},
        {"{\"maps\": []}", "m.json:1:10: maps must hold 1 to 33 entries, found 0"},
        {ListOf(34), "m.json:1:10: maps must hold 1 to 33 entries, found 34"},
    };
    for (const auto& [text, message] : cases) {
        Maps list;
        std::string error;
        EXPECT_FALSE(Maps::Parse("m.json", text, list, error)) << text;
        EXPECT_EQ(error, message);
    }
    // 33 entries is the longest list accepted, one below the refused 34 above.
    Maps list;
    std::string error;
    EXPECT_TRUE(Maps::Parse("m.json", ListOf(33), list, error)) << error;
}

TEST(Maps, TheSharedListIsLoadedOnceAndKeepsEdits) {
    std::string error;
    ASSERT_TRUE(Maps::LoadShared(error)) << error;
    // The authored list has 0 here, so a second LoadShared that read the asset again would undo
    // the 7.
    Maps::Shared().maps[2].stars = 7;
    ASSERT_TRUE(Maps::LoadShared(error));
    EXPECT_EQ(Maps::Shared().maps[2].stars, 7);
}

}  // namespace
}  // namespace rv
