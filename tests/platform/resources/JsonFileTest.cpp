/*
 * Checks that JSON problems are reported with a usable place. JsonFile parses a text under a
 * display name and turns a JSON pointer into name:line:column, both counted from 1. JsonReader
 * then pulls typed fields out of the parsed tree and uses those places in its messages. A reader
 * is built on a file that has parsed successfully, and its callers pass each object together with
 * the pointer that leads to it.
 */
#include "platform/resources/JsonFile.h"
#include "platform/resources/JsonReader.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

const char* kText = R"({
  "balls": [
    { "name": "A", "price": 1 },
    {
      "name": "B \"x\" \u00e7",
      "nested": { "list": [1, [2, 3], {"k": "v"}] },
      "price": 2
    }
  ],
  "a/b": 5,
  "dup": 1, "dup": 2
})";

TEST(JsonFile, WhereNamesLineAndColumnOfAnyValue) {
    JsonFile file;
    std::string error;
    ASSERT_TRUE(file.Parse("data.json", kText, error)) << error;
    const std::pair<const char*, const char*> cases[] = {
        {"", "data.json:1:1"},
        {"/balls", "data.json:2:12"},
        {"/balls/0", "data.json:3:5"},
        {"/balls/0/price", "data.json:3:29"},
        {"/balls/1/price", "data.json:7:16"},
        {"/balls/1/nested/list/2/k", "data.json:6:45"},
        {"/a~1b", "data.json:10:10"},
        {"/dup", "data.json:11:20"},
        // A part that does not resolve points at its deepest resolved parent.
        {"/balls/7/price", "data.json:2:12"},
        {"/balls/0/missing", "data.json:3:5"},
    };
    for (const auto& [pointer, where] : cases) {
        EXPECT_EQ(file.Where(pointer), where) << pointer;
    }
}

TEST(JsonFile, SyntaxErrorsNameFileLineAndColumn) {
    // Input that ends too early is placed at its last character, as in [1, 2 at column 6. An
    // overflowing number is placed at its first digit. The tru case leaves the column open.
    const std::pair<const char*, const char*> cases[] = {
        {"", "bad.json:1:1: "},
        {"{\n  \"a\": 1,\n}", "bad.json:3:1: "},
        {"{\n  \"a\": tru\n}", "bad.json:2:"},
        {"[1, 2", "bad.json:1:6: "},
        {"{\n\n \"n\": 1e400}", "bad.json:3:7: "},
    };
    for (const auto& [text, prefix] : cases) {
        JsonFile file;
        std::string error;
        EXPECT_FALSE(file.Parse("bad.json", text, error));
        EXPECT_TRUE(error.starts_with(prefix)) << error;
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
    // The parser's quote of what it last read is cut short.
    JsonFile file;
    std::string error;
    EXPECT_FALSE(file.Parse("long.json", "{" + std::string(5000, '\n') + "x", error));
    EXPECT_LT(error.size(), 200u) << error;
    EXPECT_TRUE(error.starts_with("long.json:5001:1: syntax error")) << error;
    // So is a number that overflows, which the parser quotes whole.
    EXPECT_FALSE(file.Parse("big.json", "{\n \"n\": 1" + std::string(5000, '7') + "}", error));
    EXPECT_LT(error.size(), 200u) << error;
    EXPECT_TRUE(error.starts_with("big.json:2:7: number overflow")) << error;
}

TEST(JsonFile, NestingBeyondTheLimitIsRefusedWhereItStarts) {
    auto nested = [](int depth) {
        return "{\"a\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    JsonFile file;
    std::string error;
    EXPECT_TRUE(file.Parse("deep.json", nested(JsonFile::kMaxDepth - 1), error)) << error;
    EXPECT_FALSE(file.Parse("deep.json", nested(JsonFile::kMaxDepth), error));
    // The outer object is level 1, so 63 arrays make 64 levels and pass, while 64 arrays make 65.
    // The text before the first bracket takes 6 columns, which puts the 64th bracket, the one too
    // many, at column 70.
    EXPECT_EQ(error, "deep.json:1:70: nested deeper than 64 levels");
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(file.Parse("s.json", "[\"" + std::string(500, '[') + "\\\"\"]", error)) << error;
    // Deep enough to overflow the stack of anything that recurses per level.
    EXPECT_FALSE(file.Parse("deep.json", nested(60000), error));
}

TEST(JsonFile, ByteOrderMarkDoesNotShiftColumns) {
    JsonFile file;
    std::string error;
    ASSERT_TRUE(file.Parse("bom.json", "\xEF\xBB\xBF{\"a\": [true]}", error)) << error;
    EXPECT_EQ(file.Where("/a/0"), "bom.json:1:11");
}

TEST(JsonReader, FirstProblemIsKeptWithItsPlace) {
    JsonFile file;
    std::string error;
    ASSERT_TRUE(
        file.Parse("r.json", "{\"x\": {\"n\": 2.5, \"b\": 1, \"s\": \"t\", \"e\": 5}}", error));
    JsonReader in(file);
    const auto& x = file.Root()["x"];
    int n = 7;
    EXPECT_FALSE(in.Int(x, "/x", "n", 0, 10, n));
    // A failed read leaves the caller's default in place.
    EXPECT_EQ(n, 7);
    bool b = false;
    // This read fails too, since 1 is not a boolean, but the message checked next is still the one
    // about n.
    EXPECT_FALSE(in.Bool(x, "/x", "b", b));
    EXPECT_EQ(in.Error(), "r.json:1:13: x.n must be a whole number, found 2.5");
}

TEST(JsonReader, ChecksTypesRangesAndKnownFields) {
    struct Case {
        const char* json;
        const char* error;  // empty: accepted
    };
    // The wrapper {"o": {"i": takes 11 columns and a space, so values of one-letter fields start
    // at column 13. The largest unsigned 64-bit number would turn into -1 if read as signed, and
    // 1e39 fits a double but not a float. An integer is accepted for f, and absent fields are no
    // error. The 52-letter key moves its value to column 64 and is quoted with its first 40
    // letters.
    const Case cases[] = {
        {R"({"i": 3, "f": 1, "b": true, "s": "x"})", ""},
        {R"({})", ""},
        {R"({"i": 11})", "t.json:1:13: o.i must be from 0 to 10, found 11"},
        {R"({"i": -1})", "t.json:1:13: o.i must be from 0 to 10, found -1"},
        {R"({"i": 18446744073709551615})",
         "t.json:1:13: o.i must be from 0 to 10, found 18446744073709551615"},
        {R"({"i": "3"})", "t.json:1:13: o.i must be a whole number, found \"3\""},
        {R"({"f": "1"})", "t.json:1:13: o.f must be a number, found \"1\""},
        {R"({"f": 1e39})", "t.json:1:13: o.f must be a finite number, found 1e+39"},
        {R"({"b": 0})", "t.json:1:13: o.b must be true or false, found 0"},
        {R"({"s": null})", "t.json:1:13: o.s must be a string, found null"},
        {R"({"s": [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]]})",
         "t.json:1:13: o.s must be a string, found [[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15..."},
        {R"({"s": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]})",
         "t.json:1:13: o.s must be a string, found array of 45 entries"},
        {R"({"I": 3})", "t.json:1:13: o.I is not a known field (expected one of: i, f, b, s)"},
        {R"({"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz": 3})",
         "t.json:1:64: o.abcdefghijklmnopqrstuvwxyzabcdefghijklmn... is not a known field "
         "(expected one of: i, f, b, s)"},
    };
    for (const Case& c : cases) {
        JsonFile file;
        std::string error;
        ASSERT_TRUE(file.Parse("t.json", std::string(R"({"o": )") + c.json + "}", error));
        JsonReader in(file);
        const auto& o = file.Root()["o"];
        int i = 0;
        float f = 0;
        bool b = false;
        std::string s;
        if (in.Object(o, "/o", {"i", "f", "b", "s"})) {
            in.Int(o, "/o", "i", 0, 10, i);
            in.Float(o, "/o", "f", f);
            in.Bool(o, "/o", "b", b);
            in.String(o, "/o", "s", s);
        }
        // Accepted cases have an empty expected error, so the same comparison covers them.
        EXPECT_EQ(in.Error(), c.error) << c.json;
    }
}

}  // namespace
}  // namespace rv
