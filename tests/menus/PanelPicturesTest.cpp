// Pictures of every screen of a map at portrait and landscape sizes, drawn by
// the real game on the GPU, for a developer to look at after layout changes:
//   RARAVEDU_PANEL_SHOTS=/tmp/panels xvfb-run -a -s "-screen 0 1920x1920x24"
//       build/raravedu_tests --gtest_filter='PanelPictures.*'   (one line)
// writes <panel>_<width>x<height>.png there. Without that variable (or a
// display) it is skipped; the layout itself is checked headless elsewhere.
#include "app/Game.h"
#include "match/Raravedu.h"
#include "menus/RaraveduMenu.h"
#include "platform/render/PixelImage.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "progress/GameManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace rv {
namespace {

struct Shot {
    const char* name;
    int scene;
    float seconds;  // of play before the picture, after the opener
    std::function<void(RaraveduMenu&)> open;
};

void Activate(const Ref<GameObject>& o) {
    if (o) {
        o->SetActive(true);
    }
}

const Shot kShots[] = {
    {"intro", 2, 0.5f, nullptr},
    {"hud", 2, 0.5f, [](RaraveduMenu& m) { m.ButtonStart(); }},
    {"adscount", 2, 0.5f,
     [](RaraveduMenu& m) {
         m.ButtonStart();
         Activate(m.menuAdsCount);
     }},
    {"pause", 2, 0.2f,
     [](RaraveduMenu& m) {
         m.ButtonStart();
         m.ButtonPause();
     }},
    {"finished", 2, 6.5f,
     [](RaraveduMenu& m) {
         m.ButtonStart();
         m.MenuFinished();
     }},
    {"lastmap", 2, 6.5f,
     [](RaraveduMenu& m) {
         m.ButtonStart();
         m.MenuFinished();
         Activate(m.menuLastMap);
     }},
    {"lose", 2, 4.5f,
     [](RaraveduMenu& m) {
         m.ButtonStart();
         m.MenuLose(3);
     }},
    {"store", 2, 0.5f, [](RaraveduMenu& m) { m.MenuUpdates(); }},
    {"balls", 2, 0.5f,
     [](RaraveduMenu& m) {
         m.MenuUpdates();
         m.MenuBalls();
     }},
    {"upgrades", 2, 0.5f,
     [](RaraveduMenu& m) {
         m.MenuUpdates();
         m.MenuSkills();
     }},
    {"speed", 2, 0.5f,
     [](RaraveduMenu& m) {
         GameManager::speedLevel = 4;
         m.MenuUpdates();
         m.MenuSpeed();
     }},
    {"power", 2, 0.5f,
     [](RaraveduMenu& m) {
         GameManager::forceLevel = 7;
         m.MenuUpdates();
         m.MenuPower();
     }},
    {"maps", 2, 0.5f,
     [](RaraveduMenu& m) {
         m.MenuUpdates();
         m.MenuMaps();
     }},
    {"settings", 2, 0.2f,
     [](RaraveduMenu& m) {
         m.ButtonStart();
         m.ButtonPause();
         m.OpenSettings();
     }},
    {"comeback", 2, 1.0f, [](RaraveduMenu& m) { Activate(m.menuComebackPrize); }},
    {"gift", 2, 9.0f,
     [](RaraveduMenu& m) {
         Prefs().SetInt("GiftLevel", 2);
         Prefs().SetFloat("GiftPercent", 0.2f);
         m.DisableMenus();
         m.MenuGift();
     }},
    {"giftopen", 2, 2.5f,
     [](RaraveduMenu& m) {
         Prefs().SetInt("GiftLevel", 3);
         Prefs().SetFloat("GiftPercent", 0.98f);
         m.DisableMenus();
         m.MenuGift();
     }},
    {"skins", 2, 0.5f,
     [](RaraveduMenu& m) {
         Prefs().SetInt("GiftLevel", 5);
         Prefs().SetString("GiftClaim", "1101000");
         Prefs().SetInt("SKIN", 4);
         m.MenuSkins();
     }},
    {"tutorial", 1, 1.5f, nullptr},
};

// The offers a rewarded video makes possible stay hidden in this build;
// shown here so that their places can be seen.
void ShowOffers(RaraveduMenu& m) {
    Activate(m.buttonRevive);
    Activate(m.buttonSkipLevel);
}

size_t CountColours(const PixelImage& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < image.pixels.size(); i += static_cast<size_t>(image.channels)) {
        colours.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
    }
    return colours.size();
}

TEST(PanelPictures, EveryScreenAtPortraitAndLandscapeSizes) {
    const char* folder = std::getenv("RARAVEDU_PANEL_SHOTS");
    const char* display = std::getenv("DISPLAY");
    if (!folder || !*folder || !display || !*display) {
        GTEST_SKIP() << "set RARAVEDU_PANEL_SHOTS to a folder and run under xvfb-run";
    }
    const std::filesystem::path out(folder);
    std::filesystem::create_directories(out);
    const int sizes[][2] = {{540, 960}, {1080, 1920}, {960, 540}, {1920, 1080}};
    for (const auto& size : sizes) {
        const std::string suffix =
            "_" + std::to_string(size[0]) + "x" + std::to_string(size[1]) + ".png";
        // One game per size; each picture reloads its scene and is renamed.
        RunOptions options;
        options.scene = 2;
        options.width = size[0];
        options.height = size[1];
        options.screenshot = (out / ("latest" + suffix)).string();
        options.frames = 2;
        options.dataDir = (out / "data").string();
        options.logLevel = "warn";
        Game game(options);
        std::string error;
        ASSERT_TRUE(game.Init(error)) << error;
        for (const Shot& shot : kShots) {
            const std::filesystem::path file = out / (std::string(shot.name) + suffix);
            SCOPED_TRACE(file.string());
            Time::SetTimeScale(1);
            ASSERT_TRUE(game.scene().LoadSceneNow(shot.scene));
            for (int i = 0; i < 10; ++i) {
                game.loop().RunFrame(0.1f);  // the intro and its fade
            }
            auto* menu = game.scene().FindObjectOfType<RaraveduMenu>();
            ASSERT_NE(menu, nullptr);
            if (shot.open) {
                shot.open(*menu);
            }
            // Long frames: the pictures need the moment, not every frame drawn.
            const int frames = static_cast<int>(shot.seconds * 10);
            for (int i = 0; i < frames; ++i) {
                game.loop().RunFrame(0.1f);
            }
            if (std::string(shot.name) == "lose") {
                ShowOffers(*menu);
            }
            ASSERT_EQ(game.RunScreenshot(), 0);
            std::filesystem::rename(options.screenshot, file);
            PixelImage image;
            ASSERT_TRUE(LoadImageFile(file.string(), image));
            EXPECT_EQ(image.width, size[0]);
            EXPECT_EQ(image.height, size[1]);
            EXPECT_GT(CountColours(image), 100u);
        }
        Time::SetTimeScale(1);
    }
}

}  // namespace
}  // namespace rv
