/*
 * Checks the map list, where one stored digit per map decides whether its button opens and how
 * full its stars are. The fixture shares five records, stores a progress string, loads a map and
 * opens the panel; the tests then read the built buttons from the content node. They also cover
 * rebuilding the list after a win and loading a map through its button. Progress has to be stored
 * before the list is shown, and frames must pass before the buttons exist.
 */
#include "../match/MatchFixture.h"

#include "menus/ItemButton.h"
#include "menus/MenuMaps.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"

#include <string>
#include <vector>

namespace rv::match_test {
namespace {

class MenuMapsTest : public MatchTest {
protected:
    // Five records; the stored progress decides their codes.
    MenuMapsTest() {
        Maps maps;
        maps.maps.resize(5);
        maps.maps[0].stars = 1;
        // 0.5 is none of the fills the codes give, so seeing it on the fifth button proves it came
        // from the record.
        maps.maps[4].nota = 0.5f;
        Maps::SetShared(maps);
    }
    MenuMaps* Open(const std::string& progress) {
        store.SetString(keys::kMaps, progress);
        // The map runs as build index 4, which the loading test relies on to tell that nothing
        // else was loaded.
        Load(Scenario(1, 1), 4);
        menu->MenuMaps();
        world.Step(2);  // the list is built at the end of the frame it shows in
        return menu->mapsList.Get();
    }
    // Inactive children are skipped, so a button's place in the result matches its zero-based map
    // index.
    static std::vector<ItemButton*> Buttons(MenuMaps& maps) {
        std::vector<ItemButton*> out;
        for (Transform* t : maps.content->transform()->children()) {
            if (t->gameObject()->activeSelf()) {
                out.push_back(t->gameObject()->GetComponent<ItemButton>());
            }
        }
        return out;
    }
};

TEST_F(MenuMapsTest, ButtonsShowEachCodeLockedOrWithItsStars) {
    // Digit by digit: 9 fills the stars, 7 gives 0.66, 5 gives 0.33, 1 is open with none, and 0 is
    // locked.
    MenuMaps* maps = Open("97510");
    ASSERT_NE(maps, nullptr);
    const std::vector<ItemButton*> buttons = Buttons(*maps);
    ASSERT_EQ(buttons.size(), 5u);
    const struct {
        const char* title;
        float fill;
        bool open;
    } want[] = {{"Map #1", 1, true},
                {"Map #2", 0.66f, true},
                {"Map #3", 0.33f, true},
                {"Map #4", 0, true},
                {"Map #5", 0.5f, false}};  // locked: the record's own fill
    for (size_t i = 0; i < buttons.size(); ++i) {
        const ItemButton& b = *buttons[i];
        SCOPED_TRACE(want[i].title);
        EXPECT_EQ(b.index, static_cast<int>(i));
        EXPECT_EQ(b.title->text, want[i].title);
        EXPECT_FLOAT_EQ(b.imageStars->fillAmount, want[i].fill);
        EXPECT_EQ(b.button->interactable, want[i].open);
        // A locked button has no listener at all, so it doesn't depend on being disabled alone.
        EXPECT_EQ(b.button->listenerCount(), want[i].open ? 1u : 0u);
        EXPECT_EQ(b.imageItem->material.grayscale, !want[i].open);
        EXPECT_EQ(b.imageLock->activeSelf(), !want[i].open);
        EXPECT_EQ(b.imageBack->color == MenuMaps::kLockedTint, !want[i].open);
    }
    EXPECT_FLOAT_EQ(MenuMaps::StarFill(3, 0.25f), 0.25f);  // not a code: the record's fill
}

TEST_F(MenuMapsTest, ShowingAgainRebuildsFromTheProgressJustSaved) {
    MenuMaps* maps = Open("10000");
    EXPECT_FALSE(Buttons(*maps)[1]->button->interactable);
    // CompletedMap counts maps from 1 while the buttons count from 0, so the map it opens is
    // buttons[1].
    menu->CompletedMap(1, 9);  // won the tutorial in this run: map 2 opens
    // The list is rebuilt on showing, so the panel has to be hidden before it is opened again.
    menu->menuMaps->SetActive(false);
    menu->MenuMaps();
    world.Step(2);
    // Collected again because the pointers from before belong to buttons the rebuild has replaced.
    const std::vector<ItemButton*> buttons = Buttons(*maps);
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_FLOAT_EQ(buttons[0]->imageStars->fillAmount, 1);
    EXPECT_TRUE(buttons[1]->button->interactable);
    EXPECT_FLOAT_EQ(buttons[1]->imageStars->fillAmount, 0);
    EXPECT_EQ(maps->content->transform()->children().size(), 5u);  // the old ones are gone
}

TEST_F(MenuMapsTest, PressingAnOpenMapLoadsItAndALockedOneDoesNothing) {
    // The first three maps are open; indices 3 and 4 are locked.
    MenuMaps* maps = Open("99100");
    const std::vector<ItemButton*> buttons = Buttons(*maps);
    LogCounter locked("is locked; nothing loaded");
    buttons[3]->button->Click();  // locked: not pressable
    maps->SelectMap(3);           // nor selectable by any other way
    maps->SelectMap(7);           // no such record
    world.Step(2);
    // Only SelectMap(3) logs this: the click never reaches the handler, and index 7 is turned away
    // without this message.
    EXPECT_EQ(locked.count, 1);
    EXPECT_EQ(store.GetInt(keys::kLastMap, -1), 4);  // written by this map's own start
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 4);

    // Index 2 is map 3, and that number is both the saved last map and the build index.
    buttons[2]->button->Click();
    world.Step(2);
    EXPECT_EQ(store.GetInt(keys::kLastMap, -1), 3);
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 3);
}

}  // namespace
}  // namespace rv::match_test
