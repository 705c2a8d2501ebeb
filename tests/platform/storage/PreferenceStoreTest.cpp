// The contract every preference store keeps, run against each implementation.
#include "TempFolder.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SqlitePreferenceStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

namespace rv {
namespace {

namespace fs = std::filesystem;

// One implementation under test. The factory gets the test's own folder, which a store without
// files can ignore; PrintTo lets GoogleTest show the name instead of raw bytes.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<PreferenceStore>(const fs::path& folder)> make;
    friend void PrintTo(const StoreKind& k, std::ostream* os) { *os << k.name; }
};

class PreferenceStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        store_ = GetParam().make(folder_.Path());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // store_ unchecked.
        ASSERT_NE(store_, nullptr);
    }

    testing::TempFolder folder_;
    // Declared after folder_ so that it is destroyed first, while the folder object still exists.
    std::unique_ptr<PreferenceStore> store_;
};

TEST_P(PreferenceStoreContract, AbsentKeysGiveTheCallersDefault) {
    EXPECT_EQ(store_->GetInt("Coins", 0), 0);
    EXPECT_EQ(store_->GetInt("SPEED", 1), 1);
    EXPECT_EQ(store_->GetFloat("GiftPercent", 0.25f), 0.25f);
    EXPECT_EQ(store_->GetString("MAPS", "100"), "100");
    EXPECT_FALSE(store_->HasKey("Coins"));
}

TEST_P(PreferenceStoreContract, ValuesReadBackExactly) {
    const int ints[] = {std::numeric_limits<int>::min(), -30, 0, 1,
                        std::numeric_limits<int>::max()};
    for (int v : ints) {
        store_->SetInt("i", v);
        // The default 7 is not among the values written, so a lost write cannot pass for a good
        // read.
        EXPECT_EQ(store_->GetInt("i", 7), v);
    }
    const float floats[] = {0.1f,
                            -0.0f,
                            1e-40f,
                            0.333333f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity()};
    for (float v : floats) {
        store_->SetFloat("f", v);
        float got = store_->GetFloat("f", 7.0f);
        EXPECT_EQ(got, v);
        // -0.0f == 0.0f holds, so only the sign bit shows whether the sign survived. The list also
        // has 1e-40f, a subnormal that flushing to zero would lose.
        EXPECT_EQ(std::signbit(got), std::signbit(v));
    }
    // The explicit length keeps the zero byte and what follows it; built from the literal alone,
    // the string would end at "a".
    const std::string strings[] = {"", "1000000000", "ção ñ 日本", std::string("a\0b", 3),
                                   std::string(100000, 'x')};
    for (const std::string& v : strings) {
        store_->SetString("s", v);
        EXPECT_EQ(store_->GetString("s", "default"), v);
    }
}

// Nothing is converted between types: even the string "5" read as an int gives the default.
TEST_P(PreferenceStoreContract, ReadingAsAnotherTypeGivesTheDefault) {
    store_->SetInt("n", 5);
    store_->SetFloat("f", 2.5f);
    store_->SetString("s", "5");
    EXPECT_EQ(store_->GetFloat("n", -1.0f), -1.0f);
    EXPECT_EQ(store_->GetString("n", "d"), "d");
    EXPECT_EQ(store_->GetInt("f", -1), -1);
    EXPECT_EQ(store_->GetString("f", "d"), "d");
    EXPECT_EQ(store_->GetInt("s", -1), -1);
    EXPECT_EQ(store_->GetFloat("s", -1.0f), -1.0f);
}

// A key holds one value whatever its type, so after each write the previous type reads as absent.
TEST_P(PreferenceStoreContract, WritingAnotherTypeReplacesTheValue) {
    store_->SetInt("k", 3);
    store_->SetString("k", "three");
    EXPECT_EQ(store_->GetInt("k", -1), -1);
    EXPECT_EQ(store_->GetString("k", ""), "three");
    store_->SetFloat("k", 3.5f);
    EXPECT_EQ(store_->GetString("k", "gone"), "gone");
    EXPECT_EQ(store_->GetFloat("k", 0.0f), 3.5f);
}

TEST_P(PreferenceStoreContract, KeysAreTakenLiterally) {
    // Each pair that could be confused is here: "MAPS" and "maps" differ by case, and "x\0y" would
    // become "x" if keys were cut at the zero byte. The empty key is a key like the others.
    const std::string keys[] = {
        "MAPS", "maps", "", "'; DROP TABLE prefs; --", "a\"b", std::string("x\0y", 3), "x"};
    // All keys are written before the first is read, each with its own number, so two keys sharing
    // an entry would show up as a wrong value.
    for (size_t i = 0; i < std::size(keys); ++i) {
        store_->SetInt(keys[i], static_cast<int>(i) + 100);
    }
    for (size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(store_->GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
        EXPECT_TRUE(store_->HasKey(keys[i]));
    }
    EXPECT_FALSE(store_->HasKey("Maps"));
}

TEST_P(PreferenceStoreContract, DeleteAllErasesEveryKeyAndTheStoreStaysUsable) {
    store_->SetInt("Coins", 10);
    store_->SetFloat("GiftPercent", 0.5f);
    store_->SetString("MAPS", "91");
    store_->DeleteAll();
    EXPECT_FALSE(store_->HasKey("Coins"));
    EXPECT_FALSE(store_->HasKey("GiftPercent"));
    EXPECT_EQ(store_->GetString("MAPS", "1"), "1");
    store_->SetInt("Coins", 4);
    EXPECT_EQ(store_->GetInt("Coins", 0), 4);
}

TEST_P(PreferenceStoreContract, NaNIsRefusedAndTheOldValueStays) {
    store_->SetFloat("f", 0.75f);
    store_->SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store_->GetFloat("f", 0.0f), 0.75f);
}

// The last argument turns the store's name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, PreferenceStoreContract,
    ::testing::Values(StoreKind{"Memory",
                                [](const fs::path&) -> std::unique_ptr<PreferenceStore> {
                                    return std::make_unique<MemoryPreferenceStore>();
                                }},
                      StoreKind{"Sqlite",
                                [](const fs::path& folder) -> std::unique_ptr<PreferenceStore> {
                                    return SqlitePreferenceStore::Open(folder / "prefs.db");
                                }}),
    [](const ::testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

TEST(Prefs, StandsInWithAMemoryStoreUntilOneIsInstalled) {
    SetPrefs(nullptr);
    Prefs().SetInt("Coins", 9);
    EXPECT_EQ(Prefs().GetInt("Coins", 0), 9);

    MemoryPreferenceStore mine;
    SetPrefs(&mine);
    EXPECT_EQ(&Prefs(), &mine);
    EXPECT_FALSE(Prefs().HasKey("Coins"));
    Prefs().SetInt("Coins", 3);
    EXPECT_EQ(mine.GetInt("Coins", 0), 3);
    // SetPrefs keeps the address of the local store, so it must be uninstalled before mine goes
    // out of scope.
    SetPrefs(nullptr);
    EXPECT_NE(&Prefs(), &mine);
}

}  // namespace
}  // namespace rv
