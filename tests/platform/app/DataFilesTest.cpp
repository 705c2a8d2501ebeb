/*
 * Checks that files are written whole, and only below one root folder. Each test gets a fresh
 * scratch directory with the root and a sibling folder in it, and then counts files on both sides
 * to see what a write really did. The root itself is not created by the setup, so a first write
 * has to make it.
 */
#include "platform/app/DataFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace rv {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Binary mode keeps each byte as stored; a file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder: `outside` beside `data`, to see that nothing escapes.
class DataFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "raravedu-data-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real path only after
        // this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
        fs::create_directories(base / "outside");
        folder.emplace(base / "data");
    }
    void TearDown() override { fs::remove_all(base); }

    // Counts regular files at any depth, not folders. The path must exist, or the iterator throws.
    [[nodiscard]] std::size_t FilesUnder(const fs::path& p) const {
        std::size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(p)) {
            n += e.is_regular_file();
        }
        return n;
    }

    fs::path base;
    // Optional because the root path is known only once SetUp has made the scratch directory.
    std::optional<DataFiles> folder;
};

TEST_F(DataFilesTest, WritesTheExactBytesAndCreatesSubFolders) {
    // Holds a zero byte, a newline and 0xFF, which text handling could cut short or change.
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x00, 0x0A, 0xFF};
    ASSERT_TRUE(folder->WriteFile("Supershot2.png", png));
    ASSERT_TRUE(folder->WriteFile("shots/2024/Screenshot3.png", Bytes("abc")));
    EXPECT_EQ(ReadAll(base / "data" / "Supershot2.png"), std::string(png.begin(), png.end()));
    EXPECT_EQ(ReadAll(base / "data/shots/2024/Screenshot3.png"), "abc");
    EXPECT_TRUE(folder->WriteFile("./empty.bin", {}));
    EXPECT_EQ(fs::file_size(base / "data" / "empty.bin"), 0u);
    EXPECT_EQ(FilesUnder(base / "data"), 3u);  // no temporary files left behind
}

TEST_F(DataFilesTest, RewriteReplacesTheWholeFile) {
    ASSERT_TRUE(folder->WriteFile("save.bin", Bytes("a much longer first version")));
    // The new contents are shorter, so a write over the old file without truncation would leave
    // its tail behind.
    ASSERT_TRUE(folder->WriteFile("save.bin", Bytes("short")));
    EXPECT_EQ(ReadAll(base / "data" / "save.bin"), "short");
    EXPECT_EQ(FilesUnder(base / "data"), 1u);
}

TEST_F(DataFilesTest, PathsThatCouldLeaveTheFolderAreRefused) {
    const char* refused[] = {
        "",
        "../outside/x.png",
        "shots/../../outside/x.png",
        "a/..",
        "..",
        ".",
        "./",
        "shots/",
        "/etc/passwd",
        "//tmp/x",
    };
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(folder->WriteFile(path, Bytes("x")));
    }
    // Even a ".." that would land back inside is refused: no guessing.
    EXPECT_FALSE(folder->WriteFile("shots/../ok.png", Bytes("x")));
    EXPECT_EQ(FilesUnder(base / "outside"), 0u);
    // The first half keeps FilesUnder from being called on a root that was never created.
    EXPECT_TRUE(!fs::exists(base / "data") || FilesUnder(base / "data") == 0u);
}

TEST_F(DataFilesTest, SymbolicLinkOutOfTheFolderIsRefused) {
    fs::create_directories(base / "data");
    // The path link/x.png has no ".." in it, so a check of the text alone would let it through.
    fs::create_directory_symlink(base / "outside", base / "data" / "link");
    EXPECT_FALSE(folder->WriteFile("link/x.png", Bytes("x")));
    EXPECT_FALSE(folder->WriteFile("link/new/x.png", Bytes("x")));
    EXPECT_EQ(FilesUnder(base / "outside"), 0u);
    // Refusal must come before sub-folders are made, or a folder would appear on the far side of
    // the link.
    EXPECT_FALSE(fs::exists(base / "outside" / "new"));
}

TEST_F(DataFilesTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    fs::create_directories(base / "data" / "taken");  // a folder where the file should go
    EXPECT_FALSE(folder->WriteFile("taken", Bytes("x")));
    EXPECT_TRUE(fs::is_directory(base / "data" / "taken"));
    // A temporary file left by the failed write would be counted here.
    EXPECT_EQ(FilesUnder(base / "data"), 0u);
}

TEST_F(DataFilesTest, ResolveKeepsPathsInsideTheRoot) {
    // The "." part is dropped; both sides are in normal form, so the paths compare equal.
    EXPECT_EQ(folder->Resolve("a/./b.txt"), (base / "data" / "a" / "b.txt").lexically_normal());
    EXPECT_EQ(folder->Resolve("../x"), std::nullopt);
}

}  // namespace
}  // namespace rv
