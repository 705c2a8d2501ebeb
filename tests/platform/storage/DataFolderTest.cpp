/*
 * Checks the order in which the data folder is chosen: an explicit override, then an absolute
 * XDG_DATA_HOME, then .local/share under HOME. Both the override and the environment belong to the
 * whole process, so the fixture clears the one and ScopedEnv restores the other after each use.
 */
#include "platform/storage/DataFolder.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace rv {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied at once, because a later setenv or unsetenv may invalidate the pointer from
            // getenv.
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable was unset, which differs from one set to an empty
        // string.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Not copied, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

class DataFolderTest : public ::testing::Test {
protected:
    void TearDown() override { DataFolder::Set({}); }
    testing::TempFolder temp_;
};

TEST_F(DataFolderTest, OverrideWinsAndIsCreated) {
    ScopedEnv xdg("XDG_DATA_HOME", (temp_ / "xdg").c_str());
    DataFolder::Set(temp_ / "given/data");
    EXPECT_EQ(DataFolder::Path(), temp_ / "given/data");
    EXPECT_TRUE(fs::is_directory(temp_ / "given/data"));
    DataFolder::Set({});
    EXPECT_EQ(DataFolder::Path(), temp_ / "xdg/raravedu");
}

TEST_F(DataFolderTest, ARelativeOverrideIsTakenFromTheWorkingFolder) {
    DataFolder::Set("some/dir");
    EXPECT_EQ(DataFolder::Path(), (fs::current_path() / "some/dir").lexically_normal());
    // This folder lies outside temp_, so the test removes it itself.
    fs::remove_all(fs::current_path() / "some");
}

TEST_F(DataFolderTest, EnvironmentDecidesWithoutAnOverride) {
    const fs::path home = temp_ / "home";
    ScopedEnv homeEnv("HOME", home.c_str());
    {
        ScopedEnv xdg("XDG_DATA_HOME", (temp_ / "xdg").c_str());
        EXPECT_EQ(DataFolder::Path(), temp_ / "xdg/raravedu");
    }
    // Unset, empty and relative values all count as no setting and fall through to HOME.
    const char* notXdg[] = {nullptr, "", "relative/share"};
    for (const char* value : notXdg) {
        ScopedEnv xdg("XDG_DATA_HOME", value);
        EXPECT_EQ(DataFolder::Path(), home / ".local/share/raravedu")
            << "XDG_DATA_HOME=" << (value != nullptr ? value : "(unset)");
    }
    EXPECT_TRUE(fs::is_directory(home / ".local/share/raravedu"));
}

TEST_F(DataFolderTest, FilesArePlainNamesInsideTheFolder) {
    DataFolder::Set(temp_.Path());
    EXPECT_EQ(DataFolder::File("prefs.db"), temp_ / "prefs.db");
    // Anything that could name the folder itself or a place outside or below it gives an empty
    // path.
    const char* refused[] = {"", ".", "..", "../prefs.db", "a/b", "/etc/passwd"};
    for (const char* name : refused) {
        EXPECT_TRUE(DataFolder::File(name).empty()) << name;
    }
}

}  // namespace
}  // namespace rv
