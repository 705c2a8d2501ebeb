/*
 * Checks the list of ball kinds: the shipped file, the defaults for missing fields, the error
 * messages and the shared copy. Parse reads a document from text, LoadAsset finds the file in the
 * assets folder first, and both report failure through a message with file, line and column.
 * LoadShared fills one list for the whole process and leaves it alone until ForgetShared, so tests
 * that touch it affect those that follow.
 */
#include "progress/Balls.h"

#include "../platform/storage/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace rv {
namespace {

TEST(Balls, AuthoredListFitsTheGame) {
    Balls list;
    std::string error;
    ASSERT_TRUE(Balls::LoadAsset("balls.json", list, error)) << error;
    // Has to stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(list.balls.size(), 10u);
    const BallInfo& first = list.balls[0];
    EXPECT_TRUE(first.available);
    EXPECT_EQ(first.price, 0);
    // This amounts to a hit power of 1, as 3 * 1 uses up an energy of 3.
    EXPECT_FLOAT_EQ(first.hitPower * 3, 3.0f) << "three hits knock out an enemy of energy 3";
    bool explosive = false;
    std::set<std::string> names;
    // Starts at 1 because each price is compared with the one before it, and because kind 0 is the
    // one that is available from the start.
    for (size_t i = 1; i < list.balls.size(); ++i) {
        const BallInfo& ball = list.balls[i];
        EXPECT_FALSE(ball.available) << i;
        EXPECT_GT(ball.price, list.balls[i - 1].price) << "prices rise along the list, kind " << i;
        explosive = explosive || ball.explosive;
    }
    std::set<BallModel> models;
    for (const BallInfo& ball : list.balls) {
        EXPECT_FALSE(ball.icon.empty()) << ball.name;
        names.insert(ball.name);
        models.insert(ball.model);
        BallModel back;
        // The round trip from model to name and back must give the same value; back is compared
        // only if the name was recognised.
        EXPECT_TRUE(BallModelFromName(BallModelName(ball.model), back) && back == ball.model);
    }
    EXPECT_EQ(models.size(), list.balls.size()) << "each kind has a look of its own";
    EXPECT_TRUE(explosive);
    EXPECT_EQ(names.size(), list.balls.size()) << "names are unique";
}

TEST(Balls, FieldsLeftOutTakeTheRecordDefaults) {
    Balls list;
    std::string error;
    // The record has to say that it is available, since a list whose kind 0 is not available is
    // rejected.
    ASSERT_TRUE(Balls::Parse("b.json", R"({"balls": [{"available": true}]})", list, error))
        << error;
    ASSERT_EQ(list.balls.size(), 1u);
    const BallInfo& ball = list.balls[0];
    EXPECT_EQ(ball.name, "Ball");
    EXPECT_EQ(ball.price, 100);
    EXPECT_FLOAT_EQ(ball.hitPower, 0.15f);
    EXPECT_FLOAT_EQ(ball.mass, 15.0f);
    EXPECT_FALSE(ball.explosive);
    EXPECT_FALSE(ball.selected);
    EXPECT_EQ(ball.model, BallModel::plain);
}

// A bad second record on line 4; the message must point at its value.
TEST(Balls, BadRecordsAreNamedWithTheirLine) {
    struct Case {
        const char* record;
        const char* valueStart;  // where the offending value starts in record
        const char* message;
    };
    const Case cases[] = {
        {R"({"price": -5})", "-5", "balls[1].price must be at least 0, found -5"},
        {R"({"price": 1.5})", "1.5", "balls[1].price must be a whole number, found 1.5"},
        {R"({"hitPower": 0})", "0", "balls[1].hitPower must be above 0, found 0"},
        {R"({"hitPower": -1.5})", "-1.5", "balls[1].hitPower must be above 0, found -1.5"},
        {R"({"hitPower": "x"})", "\"x\"", "balls[1].hitPower must be a number, found \"x\""},
        {R"({"hitPower": 1e39})", "1e39", "balls[1].hitPower must be a finite number, found 1e+39"},
        {R"({"mass": 0.0})", "0.0", "balls[1].mass must be above 0, found 0"},
        {R"({"explosive": "yes"})", "\"yes\"",
         "balls[1].explosive must be true or false, found \"yes\""},
        {R"({"name": ""})", "\"\"", "balls[1].name must not be empty"},
        {R"({"name": 5})", "5", "balls[1].name must be a string, found 5"},
        {R"({"hitpower": 2})", "2",
         "balls[1].hitpower is not a known field (expected one of: name, icon, model, price, "
         "hitPower, mass, explosive, available, selected)"},
        {R"({"model": "golf"})", "\"golf\"",
         "balls[1].model is not a ball model ('golf'); known: plain, classic, tennis, soccer, "
         "beach, basket, rugby, spiky, bomb, bowling, meteor"},
        {"7", "7", "balls[1] must be an object, found number"},
    };
    for (const Case& c : cases) {
        std::string record = c.record;
        std::string text =
            "{\n  \"balls\": [\n    {\"available\": true},\n    " + record + "\n  ]\n}";
        Balls list;
        // Four entries match neither an emptied list nor the two records of the document, so any
        // change by the failed parse would show.
        list.balls.resize(4);
        std::string error;
        EXPECT_FALSE(Balls::Parse("b.json", text, list, error)) << record;
        // For {"price": -5} the value is found at offset 10, which gives column 15. For an unknown
        // field the position is also that of its value, not of its name.
        size_t column = 5 + record.find(c.valueStart);
        EXPECT_EQ(error, Str("b.json:4:", column, ": ", c.message));
        EXPECT_EQ(list.balls.size(), 4u) << "a failed parse leaves the list alone";
    }
}

TEST(Balls, BadFilesAreNamedWithTheirLine) {
    // Columns count from 1 and point at the offending value: in {"balls": {}} the inner brace is
    // the 11th character. A missing "balls" has no value to point at, so the document's own start
    // is given.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "b.json:1:1: the document must be an object, found array"},
        {"{}", "b.json:1:1: the document must have a \"balls\" list"},
        {R"({"balls": {}})", "b.json:1:11: balls must be an array, found object"},
        {R"({"balls": []})", "b.json:1:11: balls must hold at least 1 entries, found 0"},
        {R"({"balls": [{}], "extra": 1})",
         "b.json:1:26: extra is not a known field (expected one of: balls)"},
        {R"({"balls": [{"available": false}]})",
         "b.json:1:12: balls[0] must be available: every player owns kind 0 from the start"},
        {"{\n  \"balls\": [\n    {\"available\": true},\n  ]\n}",
         "b.json:4:3: syntax error while parsing value - unexpected ']'; expected '[', '{', or a "
         "literal"},
    };
    for (const auto& [text, message] : cases) {
        Balls list;
        std::string error;
        EXPECT_FALSE(Balls::Parse("b.json", text, list, error)) << text;
        EXPECT_EQ(error, message);
    }
}

TEST(Balls, AMissingFileIsNamed) {
    testing::TempFolder temp;
    setenv("RARAVEDU_ASSETS", temp.Path().c_str(), 1);
    Balls list;
    std::string error;
    EXPECT_FALSE(Balls::LoadAsset("balls.json", list, error));
    // Only the start of the reason is compared, so the test does not depend on what follows it.
    EXPECT_NE(error.find((temp / "balls.json").string() + ": cannot read"), std::string::npos)
        << error;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load. The document breaks off after 11 characters, hence the error in column 12.
    std::ofstream(temp / "balls.json") << "{\"balls\": [";
    EXPECT_FALSE(Balls::LoadAsset("balls.json", list, error));
    EXPECT_TRUE(error.starts_with((temp / "balls.json").string() + ":1:12: ")) << error;
    // Without this, later tests in the same process would look for their assets in the temporary
    // folder.
    unsetenv("RARAVEDU_ASSETS");
}

TEST(Balls, TheSharedListIsLoadedOnceAndKeepsEdits) {
    std::string error;
    ASSERT_TRUE(Balls::LoadShared(error)) << error;
    // The shipped list has this kind unavailable, so a second read of the file would turn the flag
    // back to false.
    Balls::Shared().balls[1].available = true;
    ASSERT_TRUE(Balls::LoadShared(error));
    EXPECT_TRUE(Balls::Shared().balls[1].available);
    // Shared returns a reference to one object and not a copy, which is what lets the edit above
    // last.
    EXPECT_EQ(&Balls::Shared(), &Balls::Shared());
}

TEST(Balls, AForgottenSharedListIsReadAgain) {
    Balls one;
    one.balls.resize(1);
    // A single record cannot be confused with the ten of the shipped list, so the size tells which
    // of the two is in place.
    Balls::SetShared(one);
    std::string error;
    ASSERT_TRUE(Balls::LoadShared(error));
    ASSERT_EQ(Balls::Shared().balls.size(), 1u) << "a replaced list counts as loaded";
    // Makes the next LoadShared read the file again, which also keeps the one-record list from
    // reaching later tests.
    Balls::ForgetShared();
    ASSERT_TRUE(Balls::LoadShared(error)) << error;
    EXPECT_EQ(Balls::Shared().balls.size(), 10u) << "the shipped list";
}

}  // namespace
}  // namespace rv
