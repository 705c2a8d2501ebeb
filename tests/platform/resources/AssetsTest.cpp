/*
 * Exercises asset lookup and reading against the real file system. Root picks the folder, from
 * RARAVEDU_ASSETS when that names one and from a fallback otherwise, while Path and ReadText
 * resolve relative names beneath it. The variable belongs to the whole process, so tests that set
 * it clear it again at their end, after pointing it at a temporary folder or a missing one.
 */
#include "platform/resources/Assets.h"

#include "../storage/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <fstream>

namespace rv {
namespace {

namespace fs = std::filesystem;

TEST(Assets, FindsTheRepositoryAssetsFolder) {
    unsetenv("RARAVEDU_ASSETS");
    EXPECT_TRUE(fs::exists(Assets::Root() / "balls.json")) << Assets::Root();
}

TEST(Assets, EnvironmentVariableWinsWhenItNamesAFolder) {
    testing::TempFolder temp;
    setenv("RARAVEDU_ASSETS", temp.Path().c_str(), 1);
    EXPECT_EQ(Assets::Root(), temp.Path());
    // The value changes between two calls in one process, so Root cannot simply keep its first
    // answer.
    setenv("RARAVEDU_ASSETS", (temp / "missing").c_str(), 1);
    EXPECT_NE(Assets::Root(), temp / "missing");
    unsetenv("RARAVEDU_ASSETS");
}

TEST(Assets, PathsNeverLeaveTheFolder) {
    EXPECT_EQ(Assets::Path("Languages/text_US.po"), Assets::Root() / "Languages/text_US.po");
    // The last entry would resolve to the assets folder itself, yet it is refused like the ones
    // that climb out.
    const char* refused[] = {"", "/etc/passwd", "../secret", "a/../../b", "a/.."};
    for (const char* path : refused) {
        EXPECT_TRUE(Assets::Path(path).empty()) << path;
    }
}

TEST(Assets, ReadTextGivesTheWholeFileOrNamesTheProblem) {
    testing::TempFolder temp;
    setenv("RARAVEDU_ASSETS", temp.Path().c_str(), 1);
    // The length is explicit because the bytes hold a NUL: 7 + 6 + 1 + 3 = 17. Without it the
    // string would end after 13.
    std::string bytes("line 1\nline 2\0end", 17);
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before
    // ReadText opens the file.
    std::ofstream(temp / "x.txt", std::ios::binary) << bytes;
    std::string text;
    std::string error;
    ASSERT_TRUE(Assets::ReadText("x.txt", text, error)) << error;
    EXPECT_EQ(text, bytes);

    EXPECT_FALSE(Assets::ReadText("nope.json", text, error));
    EXPECT_NE(error.find((temp / "nope.json").string()), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(Assets::ReadText("../x.txt", text, error));
    unsetenv("RARAVEDU_ASSETS");
}

TEST(Assets, OnlyRegularFilesAreRead) {
    testing::TempFolder temp;
    setenv("RARAVEDU_ASSETS", temp.Path().c_str(), 1);
    ASSERT_EQ(mkfifo((temp / "fifo.json").c_str(), 0600), 0);
    fs::create_directory(temp / "folder.json");
    std::string text;
    std::string error;
    // A FIFO with no writer would block a plain open forever.
    EXPECT_FALSE(Assets::ReadText("fifo.json", text, error));
    EXPECT_NE(error.find("fifo.json: not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(Assets::ReadText("folder.json", text, error));
    EXPECT_NE(error.find("folder.json: not a regular file"), std::string::npos) << error;
    unsetenv("RARAVEDU_ASSETS");
}

TEST(Assets, AMissingAssetsFolderIsReportedOnce) {
    setenv("RARAVEDU_ASSETS", "/nonexistent/rv-assets", 1);
    // Capturing starts before the first Root call, so the single report is caught.
    testing::LogCapture log;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(fs::exists(Assets::Root() / "balls.json"));
    }
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.Contains("RARAVEDU_ASSETS=/nonexistent/rv-assets is not a folder"));
    unsetenv("RARAVEDU_ASSETS");
}

}  // namespace
}  // namespace rv
