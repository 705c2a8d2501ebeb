// Every screen of a map, laid out on phones held upright and sideways: what
// can be read or tapped lies inside the screen's safe part, texts fit their
// boxes at a readable size, buttons are at least 48 dp, and no two pieces
// cover each other.
#include "../match/MatchFixture.h"

#include "menus/GiftControl.h"
#include "menus/MenuBalls.h"
#include "menus/MenuSettings.h"
#include "platform/input/Screen.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "presentation/TextManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rv::match_test {
namespace {

struct Phone {
    const char* name;
    int width, height;
    float dpi;
    SafeArea safe;
};

// Phones 360 dp across their short side (the common size), one a long one,
// two with a notch or a status bar eating into the screen.
const Phone kPortrait[] = {
    {"540x960", 540, 960, 240, {}},
    {"1080x1920", 1080, 1920, 480, {}},
    {"1080x2400 notch", 1080, 2400, 480, {0, 0, 110, 60}},
};
const Phone kLandscape[] = {
    {"960x540", 960, 540, 240, {}},
    {"1920x1080", 1920, 1080, 480, {}},
    {"2400x1080 notch", 2400, 1080, 480, {110, 110, 0, 60}},
};

constexpr float kMinButtonDp = 48;
constexpr float kMinTextDp = 12;
constexpr float kSlackPx = 1;

struct Piece {
    std::string name;
    UiRect rect;  // screen pixels: a button's rect, a text's ink
    const GameObject* object;
};

bool Inside(const UiRect& inner, const UiRect& outer) {
    return inner.x >= outer.x - kSlackPx && inner.y >= outer.y - kSlackPx &&
           inner.x + inner.width <= outer.x + outer.width + kSlackPx &&
           inner.y + inner.height <= outer.y + outer.height + kSlackPx;
}

bool Overlap(const UiRect& a, const UiRect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > kSlackPx && h > kSlackPx;
}

bool IsAncestor(const GameObject* a, const GameObject* b) {
    for (const Transform* t = b->transform()->parent(); t; t = t->parent()) {
        if (t->gameObject() == a) {
            return true;
        }
    }
    return false;
}

std::string Str(const UiRect& r) {
    return rv::Str("(", r.x, ", ", r.y, " ", r.width, "x", r.height, ")");
}

// The drawn extent of a text's glyphs on screen.
UiRect Ink(const Text& text, const RectTransform& rect) {
    Vec2 lo(1e30f), hi(-1e30f);
    const UiRect& box = rect.rect();
    for (const LaidOutGlyph& g : text.layout().glyphs) {
        const UiRect glyph{box.x + g.min.x, box.y + g.min.y, g.max.x - g.min.x, g.max.y - g.min.y};
        const UiRect s = TransformBounds(rect.layoutToScreen(), glyph);
        lo = glm::min(lo, Vec2(s.x, s.y));
        hi = glm::max(hi, Vec2(s.x + s.width, s.y + s.height));
    }
    return hi.x < lo.x ? UiRect{} : UiRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The window of the scroll list a piece sits in (its nearest masking
// ancestor's screen rect), if any.
std::optional<UiRect> MaskOf(const GameObject* o) {
    for (const Transform* t = o->transform()->parent(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<RectMask>()) {
            return t->gameObject()->GetComponent<RectTransform>()->ScreenRect();
        }
    }
    return std::nullopt;
}

// WCAG 2 relative luminance of a colour, alpha ignored.
float Luminance(const Color& c) {
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float Contrast(const Color& a, const Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Over(const Color& top, const Color& below) {
    return {top.r * top.a + below.r * (1 - top.a), top.g * top.a + below.g * (1 - top.a),
            top.b * top.a + below.b * (1 - top.a), 1};
}

// What a text is read against: its rim, or failing one the nearest picture
// under it, each laid over the brightest and the darkest world there can be
// behind it. The worse contrast counts.
float WorstContrast(const Text& text, const Color& ink) {
    Color backing{0, 0, 0, 0};
    if (text.outlineWidth >= 1.5f && text.outlineColor.a > 0) {
        backing = text.outlineColor;
    } else {
        for (const Transform* t = text.transform()->parent(); t; t = t->parent()) {
            const auto* image = t->gameObject()->GetComponent<Image>();
            if (image && image->enabled() && image->color.a > 0) {
                backing = image->color;
                break;
            }
        }
    }
    const Color glyph = Over(ink, Over(backing, {1, 1, 1, 1}));
    return std::min(Contrast(glyph, Over(backing, {1, 1, 1, 1})),
                    Contrast(Over(ink, Over(backing, {0, 0, 0, 1})), Over(backing, {0, 0, 0, 1})));
}

constexpr float kMinContrast = 4.5f;  // WCAG AA for body text

class HudLayoutTest : public MatchTest {
protected:
    ~HudLayoutTest() override {
        Screen::Set(540, 960);
        Screen::SetSafeArea({});
        Time::SetTimeScale(1);
    }

    void Hold(const Phone& phone) {
        Screen::Set(phone.width, phone.height, phone.dpi);
        Screen::SetSafeArea(phone.safe);
    }

    // Checks every button, text and meaningful picture on screen now; `what`
    // names the screen.
    void CheckScreen(const std::string& what) {
        SCOPED_TRACE(what);
        world.Step();  // laid out at this screen size
        // Nothing draws headless; the glyphs checked here are laid out when drawn.
        UiSystem::Current()->BuildDrawList();
        const float pxPerDp = Screen::Dpi() / 160.0f;
        const SafeArea s = Screen::Safe();
        const UiRect safe{s.left, s.bottom, Screen::Width() - s.left - s.right,
                          Screen::Height() - s.top - s.bottom};
        std::vector<Piece> pieces;
        for (const auto& owned : world.scene().objects()) {
            GameObject* o = owned.get();
            auto* rect = o->GetComponent<RectTransform>();
            if (!o->activeInHierarchy() || !rect) {
                continue;
            }
            // A list scrolls: what lies outside its window is not on screen, and
            // what its edge cuts is checked once scrolled into full view.
            const std::optional<UiRect> window = MaskOf(o);
            if (window && !Inside(rect->ScreenRect(), *window)) {
                continue;
            }
            if (auto* button = o->GetComponent<Button>(); button && button->enabled()) {
                const UiRect r = rect->ScreenRect();
                EXPECT_TRUE(Inside(r, safe)) << o->name() << " at " << Str(r);
                EXPECT_GE(std::min(r.width, r.height) / pxPerDp, kMinButtonDp) << o->name();
                pieces.push_back({o->name(), r, o});
            }
            auto* text = o->GetComponent<Text>();
            if (!text || !text->enabled() || text->text.empty() || text->layout().fontMissing ||
                o->transform()->localScale().x < 1) {
                continue;  // nothing drawn, no font here, or growing in
            }
            const UiRect ink = Ink(*text, *rect);
            EXPECT_TRUE(Inside(ink, rect->ScreenRect()))
                << o->name() << " '" << text->text << "' overflows its box";
            EXPECT_TRUE(Inside(ink, safe)) << o->name() << " at " << Str(ink);
            EXPECT_GE(text->fittedSize() * rect->canvasScale() / pxPerDp, kMinTextDp) << o->name();
            for (const LaidOutGlyph& g : text->layout().glyphs) {
                const float contrast = WorstContrast(*text, g.color);
                if (contrast < kMinContrast) {
                    ADD_FAILURE() << o->name() << " '" << text->text << "' contrast " << contrast;
                    break;
                }
            }
            if (!o->GetComponentInParent<Button>()) {
                pieces.push_back({o->name() + " '" + text->text + "'", ink, o});
            }
        }
        // The pictures that carry meaning (not backdrops and cards).
        for (Image* image : {menu->ballIconUI.Get(), menu->introBallIcon.Get(),
                             menu->endStars.Get(), menu->imageAdsCount.Get(), menu->energyBar.Get(),
                             menu->imageTime.Get(), menu->ballsStore->itemIcon.Get()}) {
            if (image->enabled() && image->gameObject()->activeInHierarchy()) {
                const UiRect r = image->GetComponent<RectTransform>()->ScreenRect();
                EXPECT_TRUE(Inside(r, safe)) << image->gameObject()->name() << " at " << Str(r);
                pieces.push_back({image->gameObject()->name(), r, image->gameObject()});
            }
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                const Piece &a = pieces[i], &b = pieces[j];
                if (!IsAncestor(a.object, b.object) && !IsAncestor(b.object, a.object)) {
                    EXPECT_FALSE(Overlap(a.rect, b.rect))
                        << a.name << " " << Str(a.rect) << " covers " << b.name << " "
                        << Str(b.rect);
                }
            }
        }
    }

    static void Activate(const Ref<GameObject>& o) {
        if (o) {
            o->SetActive(true);
        }
    }

    // The comeback prize, the gift panel's three endings and the skins.
    void CheckRewardScreens() {
        // The prize's backdrop covers the first screen and takes its touches.
        menu->DisableMenus();
        Activate(menu->menuComebackPrize);
        Activate(menu->imageLoadingRV);
        Activate(menu->buttonSkipPrize);
        CheckScreen("comeback prize");

        menu->DisableMenus();
        store.SetInt("GiftLevel", 1);
        store.SetFloat("GiftPercent", 0.3f);
        menu->MenuGift();
        Seconds(10);
        CheckScreen("gift: faster or no thanks");
        auto* gift = menu->menuGift->GetComponent<GiftControl>();
        gift->RewardAccelerateGift();
        Seconds(25);
        CheckScreen("gift: opened, open or leave it");
        gift->ShowContinueButton();
        CheckScreen("gift: continue");

        menu->DisableMenus();
        store.SetInt("GiftLevel", 4);
        store.SetString("GiftClaim", "1100000");
        menu->MenuSkins();
        world.Step();
        CheckScreen("skins");
        menu->DisableMenus();
    }

    // Every screen, each with all of its pieces showing.
    void CheckEveryScreen(const Phone& phone) {
        SCOPED_TRACE(phone.name);
        Hold(phone);
        Load(Scenario(12, 12));
        menu->MenuIntro();
        world.Step(2);
        CheckScreen("intro");

        menu->ButtonStart();
        world.Step();
        for (Image* sign : {menu->aimUI.Get(), menu->shootUI.Get()}) {
            sign->SetEnabled(true);
        }
        CheckScreen("HUD");
        Activate(menu->menuAdsCount);
        CheckScreen("ad countdown");
        menu->menuAdsCount->SetActive(false);

        menu->ButtonPause();
        CheckScreen("pause");
        menu->OpenSettings();
        CheckScreen("settings");
        auto* settings = menu->menuSettings->GetComponent<MenuSettings>();
        settings->ButtonReset();
        CheckScreen("settings: the reset question");
        settings->ButtonBack();
        settings->ButtonBack();
        ASSERT_TRUE(menu->menuPause->activeSelf());
        menu->ButtonContinue();

        menu->MenuLose(3);
        Seconds(4);
        Activate(menu->buttonRevive);  // offered once a rewarded video can come
        Activate(menu->buttonSkipLevel);
        CheckScreen("lose");

        control->totalShoots = 120;
        control->minutesPlay = 12;
        control->secondsPlay = 59;
        menu->MenuFinished();
        Seconds(7);
        Activate(menu->menuLastMap);
        CheckScreen("finished with the last-map banner");

        menu->MenuUpdates();
        CheckScreen("store");
        CheckRewardScreens();
        menu->MenuBalls();
        world.Step();
        CheckScreen("balls: the kind in use");
        menu->ballsStore->ButtonNextItem();
        CheckScreen("balls: a kind for sale");
        menu->MenuSkills();
        CheckScreen("upgrades");
        menu->MenuSpeed();
        CheckScreen("speed levels");
        menu->MenuPower();
        CheckScreen("power levels");
        menu->MenuMaps();
        world.Step(2);
        CheckScreen("maps");
        // After the final map the banner stays over the gift panel.
        menu->DisableMenus();
        Activate(menu->menuLastMap);
        menu->MenuGift();
        CheckScreen("gift under the last-map banner");

        menu->DisableMenus();
        menu->MenuTutorial();
        menu->textTutorial->text = TextManager::GetText(Raravedu::kTutorialTexts[1]);
        Activate(menu->textTutorialDummies->gameObject());
        menu->textTutorialDummies->text = "Knocked out 0 of 3";
        CheckScreen("tutorial");
    }
};

TEST_F(HudLayoutTest, EveryScreenFitsUprightPhones) {
    for (const Phone& phone : kPortrait) {
        CheckEveryScreen(phone);
    }
}

TEST_F(HudLayoutTest, EveryScreenFitsSidewaysPhones) {
    for (const Phone& phone : kLandscape) {
        CheckEveryScreen(phone);
    }
}

TEST_F(HudLayoutTest, EveryScreenFitsInEachLanguage) {
    for (const char* code : {"US", "BR", "ES"}) {
        SCOPED_TRACE(code);
        TextManager::SetarIdioma(code);
        CheckEveryScreen(kPortrait[0]);
        CheckEveryScreen(kLandscape[2]);
    }
    TextManager::ResetForTests();
}

TEST_F(HudLayoutTest, LandscapeMovesPanelsIntoColumns) {
    // The arrangement changes with the screen's shape, not with its size.
    Hold(kLandscape[0]);
    Play();
    menu->MenuLose(1);
    Seconds(4);
    const UiRect title = menu->textLoseTitle->GetComponent<RectTransform>()->ScreenRect();
    const UiRect retry = menu->buttonRetry->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_LT(title.x + title.width, retry.x);
    Hold(kPortrait[0]);
    world.Step();
    const UiRect upright = menu->textLoseTitle->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_GT(upright.y, menu->buttonRetry->GetComponent<RectTransform>()->ScreenRect().y);
}

}  // namespace
}  // namespace rv::match_test
