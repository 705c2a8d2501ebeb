/*
 * Checks how translated texts are read, chosen and shown. ReadEntries turns the msgid and msgstr
 * lines of a language file into a table, LoadLanguage swaps that table in, and GetText looks keys
 * up in it. TextManager picks the language from the device setting and its own flags when it
 * wakes, and SetarIdioma changes it later. TextSetLanguage copies the result into a Text element.
 * The table and the current language are static, so the fixture resets them before and after each
 * test.
 */
#include "presentation/TextManager.h"

#include "../platform/storage/TempFolder.h"
#include "platform/app/Application.h"
#include "platform/testing/TestWorld.h"
#include "platform/ui/Text.h"
#include "presentation/TextSetLanguage.h"
#include "progress/GameManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace rv {
namespace {

using Entries = std::map<std::string, std::string>;

// Copies the table into an ordered map, so that results compare directly with the expected
// entries. The flag is optional and tells whether the reading reached the end without an error.
Entries Read(std::string_view text, bool* whole = nullptr) {
    TextManager::Table table;
    const bool ok = TextManager::ReadEntries(text, "test.po", table);
    if (whole) {
        *whole = ok;
    }
    return Entries(table.begin(), table.end());
}

struct FormatCase {
    const char* name;
    std::string_view text;
    Entries want;
};

TEST(TextManagerFormat, FollowsTheLineRules) {
    // An entry is stored only when a further line closes it. In the first case the blank line
    // after msgstr does so; with a single break there is no such line and the entry is lost. The
    // last character of a value is cut without a look at what it is, so "key! becomes key.
    // Backslashes in the file stay as they are, which is why the escapes here are doubled.
    const FormatCase cases[] = {
        {"line feeds", "msgid \"a\"\nmsgstr \"A\"\n\n", {{"a", "A"}}},
        {"carriage returns", "msgid \"a\"\rmsgstr \"A\"\r\r", {{"a", "A"}}},
        {"both",
         "msgid \"a\"\r\nmsgstr \"A\"\r\n\r\nmsgid \"b\"\r\nmsgstr \"B\"\r\n#\r\n",
         {{"a", "A"}, {"b", "B"}}},
        {"last entry with a single break is lost", "msgid \"a\"\nmsgstr \"A\"\n", {}},
        {"last entry without a break is lost", "msgid \"a\"\nmsgstr \"A\"", {}},
        {"any other line closes an entry", "msgid \"a\"\nmsgstr \"A\"\n# note\n", {{"a", "A"}}},
        {"indented lines are other lines", "  msgid \"a\"\nmsgid \"b\"\n msgstr \"X\"\n\n", {}},
        {"verbatim text, no unescaping or trimming",
         "msgid \" k \\n\"\nmsgstr \" \\\"t\\\" \"\n\n",
         {{" k \\n", " \\\"t\\\" "}}},
        {"last character dropped even when not a quote",
         "msgid \"key!\nmsgstr \"text.\n\n",
         {{"key", "text"}}},
        {"header entry under the empty key",
         "msgid \"\"\nmsgstr \"Language: x\"\n\n",
         {{"", "Language: x"}}},
        {"empty text is kept", "msgid \"a\"\nmsgstr \"\"\n\n", {{"a", ""}}},
        {"a later msgid replaces a pending one",
         "msgid \"a\"\nmsgid \"b\"\nmsgstr \"B\"\n\n",
         {{"b", "B"}}},
        {"nothing after the quote is ignored",
         "msgid \"\nmsgid \"a\"\nmsgstr \"A\"\n\n",
         {{"a", "A"}}},
        {"a byte order mark is not part of the first key",
         "\xEF\xBB\xBFmsgid \"a\"\nmsgstr \"A\"\n\n",
         {{"a", "A"}}},
        {"empty file", "", {}},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(Read(c.text), c.want) << c.name;
    }
}

TEST(TextManagerFormat, ADuplicateKeyStopsTheReadingAndKeepsWhatCameBefore) {
    testing::LogCapture log;
    bool whole = true;
    Entries got = Read(
        "msgid \"a\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n\n"
        "msgid \"a\"\nmsgstr \"again\"\n\nmsgid \"c\"\nmsgstr \"C\"\n\n",
        &whole);
    EXPECT_FALSE(whole);
    EXPECT_EQ(got, (Entries{{"a", "A"}, {"b", "B"}}));
    EXPECT_TRUE(log.Contains("test.po:7:1: key \"a\" is defined twice")) << log.lines.size();
}

class TextManagerTest : public ::testing::Test {
protected:
    TextManagerTest() {
        GameManager::ResetForTests();
        TextManager::ResetForTests();
    }
    ~TextManagerTest() override {
        unsetenv("RARAVEDU_ASSETS");
        GameManager::ResetForTests();
        TextManager::ResetForTests();
    }
    // An assets folder holding one language file with `content`.
    void UseLanguageFile(const std::string& name, const std::string& content) {
        std::filesystem::create_directories(assets / "Languages");
        // Binary mode writes the bytes unchanged, which matters for the line breaks and for the
        // invalid byte used below.
        std::ofstream(assets / "Languages" / (name + ".po"), std::ios::binary) << content;
        // Sends the asset lookup to the temporary folder; the destructor unsets it, so that later
        // tests find the usual assets.
        setenv("RARAVEDU_ASSETS", assets.Path().c_str(), 1);
    }

    testing::TempFolder assets;
};

TEST_F(TextManagerTest, GetTextBreaksLinesAndFallsBackToTheKey) {
    EXPECT_EQ(TextManager::GetText("START"), "START");  // no table yet
    UseLanguageFile("text_US",
                    "msgid \"two\"\nmsgstr \"one*two**\"\n\nmsgid \"blank\"\nmsgstr \"\"\n\n");
    ASSERT_TRUE(TextManager::LoadLanguage("text_US"));
    // Each asterisk becomes a line break, including the two at the end.
    EXPECT_EQ(TextManager::GetText("two"), "one\ntwo\n\n");
    // An entry with empty text is treated like a missing one, and the key is shown.
    EXPECT_EQ(TextManager::GetText("blank"), "blank");
    EXPECT_EQ(TextManager::GetText("missing"), "missing");
}

TEST_F(TextManagerTest, BadFilesKeepThePreviousTableAndSayWhy) {
    UseLanguageFile("text_US", "msgid \"a\"\nmsgstr \"A\"\n\n");
    // In the second line, msgstr, a space and the quote take 8 columns and "caf" takes 3, so the
    // bad byte sits in column 12 as reported below.
    UseLanguageFile("text_ES", "msgid \"a\"\nmsgstr \"caf\xE9\"\n\n");  // Latin-1, not UTF-8
    UseLanguageFile("text_BR", "");
    ASSERT_TRUE(TextManager::LoadLanguage("text_US"));

    testing::LogCapture log;
    EXPECT_FALSE(TextManager::LoadLanguage("text_ES"));
    EXPECT_TRUE(log.Contains("Languages/text_ES.po:2:12: not UTF-8 text")) << log.lines[0];
    EXPECT_EQ(TextManager::GetText("a"), "A");

    EXPECT_FALSE(TextManager::LoadLanguage("text_XX"));
    EXPECT_TRUE(log.Has("[TextManager] Languages/text_XX.po file not found."));
    EXPECT_EQ(TextManager::GetText("a"), "A");

    // An empty file loads: no entries, every key shows as itself.
    EXPECT_TRUE(TextManager::LoadLanguage("text_BR"));
    ASSERT_NE(TextManager::table(), nullptr);
    // An empty table differs from no table: the load succeeded and replaced the old entries, so
    // "a" no longer gives "A".
    EXPECT_TRUE(TextManager::table()->empty());
    EXPECT_EQ(TextManager::GetText("a"), "a");

    // No name drops the table.
    EXPECT_FALSE(TextManager::LoadLanguage(std::nullopt));
    EXPECT_EQ(TextManager::table(), nullptr);
}

struct LanguageCase {
    const char* device;  // --language or the locale
    // The flags choose which texts are loaded but leave idiom alone: pt-BR with usarEspanhol keeps
    // "BR" and shows "JUGAR". With both flags set, Spanish wins.
    bool usarIngles, usarEspanhol;
    const char* idiom;
    const char* startText;
};

TEST_F(TextManagerTest, ChoosesTheLanguageFromTheDeviceAndTheFlags) {
    const LanguageCase cases[] = {
        {"pt-BR", false, false, "BR", "JOGAR"}, {"pt-PT", false, false, "BR", "JOGAR"},
        {"es-MX", false, false, "ES", "JUGAR"}, {"fr-FR", false, false, "US", "START"},
        {"pt-BR", false, true, "BR", "JUGAR"},  {"es-ES", true, false, "ES", "START"},
        {"pt-BR", true, true, "BR", "JUGAR"},
    };
    for (const LanguageCase& c : cases) {
        // The statics outlive each turn of the loop, so a table or manager from the previous case
        // would otherwise affect the next one.
        GameManager::ResetForTests();
        TextManager::ResetForTests();
        ApplicationSettings settings;
        settings.language = c.device;
        Application app(settings);
        TestWorld world;
        // Building the scene this way sets the flags before the manager wakes. A component added
        // through Create has already woken by the time its fields can be set.
        world.Build([&c](Scene& s) {
            auto* m = s.CreateObject("TextManager")->AddComponent<TextManager>();
            m->usarIngles = c.usarIngles;
            m->usarEspanhol = c.usarEspanhol;
        });
        SCOPED_TRACE(c.device);
        EXPECT_EQ(GameManager::idiom, c.idiom);
        EXPECT_TRUE(GameManager::textManager);
        EXPECT_EQ(TextManager::GetText("START"), c.startText);
    }
}

TEST(TextManagerCodes, CommandLineCodesStandForDeviceLanguages) {
    // The known short codes match in either case; anything else passes through unchanged.
    EXPECT_EQ(TextManager::DeviceLanguageForCode("br"), "pt-BR");
    EXPECT_EQ(TextManager::DeviceLanguageForCode("ES"), "es-ES");
    EXPECT_EQ(TextManager::DeviceLanguageForCode("Us"), "en-US");
    EXPECT_EQ(TextManager::DeviceLanguageForCode("de-DE"), "de-DE");
}

TEST_F(TextManagerTest, OneManagerPerProcessAndTheSwitchKeepsTheCode) {
    ApplicationSettings settings;
    settings.language = "en-US";
    Application app(settings);
    TestWorld world;
    world.Create("First")->AddComponent<TextManager>();
    // No step is needed before this, since the manager loads its table as soon as it is added.
    EXPECT_EQ(TextManager::GetText("START"), "START");

    testing::LogCapture log;
    GameObject* second = world.Create("Second");
    second->AddComponent<TextManager>()->usarEspanhol = true;  // after Awake: no effect
    world.Step();
    EXPECT_TRUE(log.Has("<<TEXTMAN>> DESTROIR : TextManager duplicado!"));
    // The duplicate takes its whole object with it, and the first manager's table stays in use.
    EXPECT_EQ(world.scene().Find("Second"), nullptr);
    EXPECT_EQ(TextManager::GetText("START"), "START");

    TextManager::SetarIdioma("ES");
    EXPECT_EQ(TextManager::GetText("START"), "JUGAR");
    EXPECT_EQ(GameManager::idiom, "ES");
    // An unknown code falls back to the English texts, yet idiom keeps the code exactly as given.
    TextManager::SetarIdioma("fr");
    EXPECT_EQ(TextManager::GetText("START"), "START");
    EXPECT_EQ(GameManager::idiom, "fr");
}

TEST_F(TextManagerTest, ATextElementShowsItsKeyInTheLanguageLoadedWhenItIsEnabled) {
    TextManager::SetarIdioma("BR");
    TestWorld world;
    GameObject* label = world.Create("Label");
    auto* text = label->AddComponent<Text>();
    text->text = "START";
    label->AddComponent<TextSetLanguage>()->textId = "START";
    EXPECT_EQ(text->text, "START");  // set at the end of the frame, not at once
    world.Step();
    EXPECT_EQ(text->text, "JOGAR");

    TextManager::SetarIdioma("ES");
    world.Step();
    EXPECT_EQ(text->text, "JOGAR");  // shown texts wait for their next enabling
    // Switching the object off and on enables the component again; the text then changes at the
    // end of the next frame.
    label->SetActive(false);
    label->SetActive(true);
    world.Step();
    EXPECT_EQ(text->text, "JUGAR");
}

}  // namespace
}  // namespace rv
