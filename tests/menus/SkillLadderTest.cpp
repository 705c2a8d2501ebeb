/*
 * Checks a table of skill levels, first its captions through static calls, then the panels that
 * show it in a loaded scene. The fixture puts coins and levels in the store before the scene
 * loads, opens the skills panel and steps the world. Tests then click through the panels, step
 * again after a click and look at which panel is active and how the rows are marked. Row colours
 * are compared with one another, so no colour value is fixed here.
 */
#include "../match/MatchFixture.h"

#include "menus/MenuSkills.h"
#include "menus/SkillLadder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/PrefKeys.h"

#include <string>

namespace rv::match_test {
namespace {

TEST(SkillLadderCaptions, SayWhatEachLevelGivesInPlay) {
    // Speed gains 0.5 m/s a level in these rows, so level 4 is 9.0 + 3 * 0.5 = 10.5; force gains
    // 1, so level 10 is 25 + 9 = 34.
    const struct {
        SkillLadder::Skill skill;
        int level;
        const char* value;
    } cases[] = {{SkillLadder::Skill::speed, 1, "9.0 m/s"},
                 {SkillLadder::Skill::speed, 4, "10.5 m/s"},
                 {SkillLadder::Skill::speed, 10, "13.5 m/s"},
                 {SkillLadder::Skill::force, 1, "25"},
                 {SkillLadder::Skill::force, 10, "34"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SkillLadder::ValueCaption(c.skill, c.level), c.value) << c.level;
    }
    // Ten points go with each level above the first: level 7 gives 100 - 6 * 10 = 40.
    EXPECT_EQ(SkillLadder::DamageCaption(1), "100%");
    EXPECT_EQ(SkillLadder::DamageCaption(7), "40%");  // not 39% from 0.6 in floats
    EXPECT_EQ(SkillLadder::DamageCaption(10), "10%");
}

class SkillLadderTest : public MatchTest {
protected:
    void Open(int coins, int speed, int force) {
        store.SetInt(keys::kCoins, coins);
        store.SetInt(keys::kSpeed, speed);
        store.SetInt(keys::kForce, force);
        Load(Scenario(1, 1));
        menu->MenuUpdates();
        menu->MenuSkills();
        world.Step();
    }
    static Button* Child(const Ref<GameObject>& panel, const char* path) {
        Transform* t = panel->transform();
        for (std::string_view part : {std::string_view("Content"), std::string_view(path)}) {
            t = t ? t->Find(part) : nullptr;
        }
        return t ? t->gameObject()->GetComponent<Button>() : nullptr;
    }
    // Content and the block must exist, since only the button itself may be absent and give null.
    static Button* About(Transform* skills, const char* block) {
        Transform* b = skills->Find("Content")->Find(block)->Find("buttonAbout");
        return b ? b->gameObject()->GetComponent<Button>() : nullptr;
    }
};

// The reached level is marked, those below lit, those above dimmed; a level
// bought on the upgrade panel is marked at the next showing.
TEST_F(SkillLadderTest, TheUpgradePanelOpensEachSkillsLevelsWithTheReachedOneMarked) {
    Open(1000, 4, 7);
    Button* aboutSpeed = About(menu->menuSkills->transform(), "Speed");
    ASSERT_NE(aboutSpeed, nullptr);
    aboutSpeed->Click();
    world.Step();
    EXPECT_TRUE(menu->menuSpeed->activeSelf());
    EXPECT_FALSE(menu->menuSkills->activeSelf());
    auto* speed = menu->menuSpeed->GetComponent<SkillLadder>();
    ASSERT_NE(speed, nullptr);
    // Rows count from 0, so level 4 is row 3, and the size is asserted before any row is indexed.
    ASSERT_EQ(speed->rowBacks.size(), 10u);
    EXPECT_EQ(speed->textLevel->text, "Level 4 of 10");
    EXPECT_EQ(speed->rowValues[3]->text, "10.5 m/s");
    const Color reached = speed->rowBacks[3]->color;
    EXPECT_NE(reached, speed->rowBacks[2]->color);
    EXPECT_NE(reached, speed->rowBacks[4]->color);
    EXPECT_NE(speed->rowBacks[2]->color, speed->rowBacks[4]->color);
    EXPECT_NE(speed->rowValues[3]->color, speed->rowValues[4]->color);

    // UPGRADES goes back; a level bought there shows at the next look.
    Child(menu->menuSpeed, "buttonUpgrades")->Click();
    world.Step();
    EXPECT_TRUE(menu->menuSkills->activeSelf());
    // Buys through the panel's own handler; the 1000 coins from Open cover the step from 4 to 5.
    menu->skillsPanel->ButtonBuySpeed();
    About(menu->menuSkills->transform(), "Speed")->Click();
    world.Step();
    EXPECT_EQ(speed->textLevel->text, "Level 5 of 10");
    EXPECT_EQ(speed->rowBacks[4]->color, reached);

    Child(menu->menuSpeed, "buttonUpgrades")->Click();
    world.Step();
    About(menu->menuSkills->transform(), "Force")->Click();
    world.Step();
    auto* force = menu->menuPower->GetComponent<SkillLadder>();
    ASSERT_NE(force, nullptr);
    EXPECT_TRUE(menu->menuPower->activeSelf());
    EXPECT_EQ(force->textLevel->text, "Level 7 of 10");
    // Both panels mark with the same colour, so the one taken from the speed table serves here.
    EXPECT_EQ(force->rowBacks[6]->color, reached);
    EXPECT_EQ(force->rowDamage[6]->text, "40%");
    EXPECT_TRUE(speed->rowDamage.empty());
}

// A level out of range in the save is clamped on load; the table marks
// only rows it has, whatever GameManager holds.
TEST_F(SkillLadderTest, ALevelOutsideOneToTenMarksTheNearestRow) {
    Open(0, 1, 1);
    auto* speed = menu->menuSpeed->GetComponent<SkillLadder>();
    ASSERT_NE(speed, nullptr);
    speed->Refresh();
    const Color reached = speed->rowBacks[0]->color;
    for (int level : {0, -3, 11, 99}) {
        // Set after loading, so the clamp on load has no say and Refresh itself must cope: 0 and
        // -3 mark row 0, 11 and 99 mark row 9.
        GameManager::speedLevel = level;
        speed->Refresh();
        const size_t row = level < 1 ? 0 : 9;
        EXPECT_EQ(speed->rowBacks[row]->color, reached) << level;
        EXPECT_EQ(speed->textLevel->text, MenuSkills::LevelCaption(level < 1 ? 1 : 10)) << level;
    }
}

}  // namespace
}  // namespace rv::match_test
