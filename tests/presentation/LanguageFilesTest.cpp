// The three language files against what the game asks of them: every key a
// screen or the code looks up has a text in each language, and the files
// hold the same keys.
#include "content/LoaderScene.h"
#include "content/Templates.h"
#include "match/Raravedu.h"
#include "platform/testing/TestWorld.h"
#include "presentation/TextManager.h"
#include "presentation/TextSetLanguage.h"
#include "progress/GameManager.h"

#include <gtest/gtest.h>

#include <set>

namespace rv {
namespace {

std::set<std::string> KeysOf(const TextManager::Table& table) {
    std::set<std::string> keys;
    for (const auto& [key, text] : table) {
        keys.insert(key);
    }
    return keys;
}

// Every key the game looks up: the textId of each text element in the
// loader and map scenes, the tutorial's steps and the reminders.
std::set<std::string> UsedKeys() {
    std::set<std::string> keys;
    TestWorld world;
    world.Build([](Scene& s) {
        BuildLoaderScene(s);
        BuildHud(s);
    });
    for (const auto& o : world.scene().objects()) {
        for (const TextSetLanguage* t : o->GetComponents<TextSetLanguage>()) {
            keys.insert(t->textId);
        }
    }
    for (std::string_view step : Raravedu::kTutorialTexts) {
        keys.emplace(step);
    }
    keys.insert("notifica1");
    keys.insert("notifica2");
    return keys;
}

TEST(LanguageFiles, EveryKeyTheGameUsesHasATextInEachLanguage) {
    const std::set<std::string> used = UsedKeys();
    ASSERT_GT(used.size(), 20u);
    std::set<std::string> first;
    for (const char* file : {"text_US", "text_BR", "text_ES"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(TextManager::LoadLanguage(file));
        const TextManager::Table& table = *TextManager::table();
        for (const std::string& key : used) {
            auto it = table.find(key);
            EXPECT_TRUE(it != table.end() && !it->second.empty())
                << "no text for \"" << key << "\"";
        }
        if (first.empty()) {
            first = KeysOf(table);
        } else {
            EXPECT_EQ(KeysOf(table), first);
        }
    }
    // The English texts of the tutorial are its keys, blanks and case included.
    ASSERT_TRUE(TextManager::LoadLanguage("text_US"));
    for (std::string_view step : Raravedu::kTutorialTexts) {
        EXPECT_EQ(TextManager::GetText(step), step);
    }
    TextManager::ResetForTests();
    GameManager::ResetForTests();
}

}  // namespace
}  // namespace rv
