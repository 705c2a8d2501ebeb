// The panels after a win and the skins: the bonus bar inside the finished
// panel's award column, the comeback prize over the first screen, the gift
// panel, the skin panel and the layer the flying coins cross. Portrait first
// on the 1080x1920 canvas; in landscape the pictures go left and the
// buttons right. Buttons are at least 150 units high.
#include "content/Templates.h"
#include "menus/BonusMultiply.h"
#include "menus/CoinUI.h"
#include "menus/GiftControl.h"
#include "menus/MenuSkins.h"
#include "menus/RaraveduMenu.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSprites.h"
#include "presentation/RewardPictures.h"
#include "presentation/RotarSimples.h"
#include "presentation/TextManager.h"
#include "presentation/TextSetLanguage.h"

#include <array>
#include <functional>

namespace rv {
namespace {

// The button colours carry a meaning across these panels: kGo takes a reward, kWay moves on or
// back, kMuted turns an offer down. kBack is the see-through backdrop.
const Color kGo{0.2f, 0.75f, 0.35f, 1};
const Color kWay{0.95f, 0.55f, 0.15f, 1};
const Color kMuted{0.35f, 0.38f, 0.5f, 1};
const Color kBack{0.03f, 0.06f, 0.16f, 0.88f};

// Holds the scene by reference, so it is meant to live only while panels are being built; the
// click functions it passes on do not keep it. Helpers that create no object are static.
struct Builder {
    Scene& scene;

    GameObject* Element(const char* name, Transform* parent, Vec2 size, Vec2 at,
                        Vec2 anchor = {0.5f, 0.5f}) const {
        GameObject* o = scene.CreateObject(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        // Both anchors are the same point, so sizeDelta is the element's real size and `at` is its
        // distance from that point, whatever the parent's size.
        r->SetAnchors(anchor, anchor);
        r->sizeDelta = size;
        r->anchoredPosition = at;
        return o;
    }
    // Stores a second placement beside the portrait one. It is always centred on the parent, even
    // when the portrait anchor was elsewhere, and the object must already have a RectTransform.
    static void Landscape(GameObject* o, Vec2 size, Vec2 at) {
        o->GetComponent<RectTransform>()->landscape =
            RectPlacement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at};
    }
    static Image* Picture(GameObject* o, UiSprite sprite, Color color, bool touches = false) {
        auto* img = o->AddComponent<Image>();
        img->sprite = sprite;
        img->color = color;
        // Off by default, so that a picture lying on a button does not catch the touch meant for
        // the button.
        img->raycastTarget = touches;
        img->preserveAspect = true;
        return img;
    }
    static Image* Shape(GameObject* o, UiShape shape, Color color, bool touches = false) {
        Image* img = Picture(o, UiSprites::Get(shape), color, touches);
        // Picture keeps the proportions; a plain shape has to fill its rectangle instead. The
        // rounded rectangle is also sliced, so its corners are not distorted when it is stretched.
        img->preserveAspect = false;
        if (shape == UiShape::RoundedRect) {
            img->type = ImageType::Sliced;
        }
        return img;
    }
    // A label; `key` (when not empty) makes it a localised text.
    Text* Label(GameObject* o, const std::string& key, float size, bool localise = true) const {
        // `key` has two meanings: with `localise` it is looked up, without it is the text itself.
        // TextSetLanguage is added only for a real key, so literal texts such as "x3" are left
        // alone.
        auto* t = o->AddComponent<Text>();
        t->text = localise ? TextManager::GetText(key) : key;
        t->fontSize = size;
        t->bold = true;
        t->color = {1, 1, 1, 1};
        GiveRim(*t);
        if (localise && !key.empty()) {
            o->AddComponent<TextSetLanguage>()->textId = key;
        }
        return t;
    }
    Text* Line(const char* name, Transform* parent, Vec2 size, Vec2 at, const std::string& key,
               float fontSize, bool localise = true) const {
        return Label(Element(name, parent, size, at), key, fontSize, localise);
    }
    // The background image is what receives touches, so it is the one shape here made with
    // `touches` on. The caption is a key for a localised text in a child named "Label", which
    // VideoButton and BuildBonus look up by that name.
    Button* ButtonWith(const char* name, Transform* parent, Vec2 size, Vec2 at, Color color,
                       const std::string& caption, std::function<void()> click) const {
        GameObject* o = Element(name, parent, size, at);
        Shape(o, UiShape::RoundedRect, color, true);
        auto* b = o->AddComponent<Button>();
        b->AddListener(std::move(click));
        GameObject* label = Element("Label", o->transform(), {0, 0}, {0, 0});
        label->GetComponent<RectTransform>()->Stretch(8);
        // The letters follow the button's height: 180 gives 64.8 and 150 gives 54. The shrinking
        // below stops at 70 percent, so 64.8 goes no lower than 45.36.
        Text* text = Label(label, caption, size.y * 0.36f);
        // Longer words in other languages shrink rather than overflow.
        text->bestFit = true;
        text->maxSize = text->fontSize;
        text->minSize = text->fontSize * 0.7f;
        return b;
    }
    // A rewarded-video button: the play sign on its left says a video comes.
    Button* VideoButton(const char* name, Transform* parent, Vec2 size, Vec2 at, Color color,
                        const std::string& caption, std::function<void()> click) const {
        Button* b = ButtonWith(name, parent, size, at, color, caption, std::move(click));
        // The result is used unchecked, so ButtonWith must go on naming its caption "Label".
        GameObject* words = b->transform()->Find("Label")->gameObject();
        words->GetComponent<Text>()->wrap = false;  // one line, smaller if it must
        auto* label = words->GetComponent<RectTransform>();
        label->Stretch(8);
        // Moves the caption's left edge to 22 percent of the width to clear the sign; it comes
        // after Stretch, which sets the whole rectangle. On a 600x180 button that is 132, while
        // the sign, 81 wide and centred 90 from the left, ends at about 130.
        label->anchorMin = {0.22f, 0};
        GameObject* sign = Element("Video", b->transform(), {size.y * 0.45f, size.y * 0.45f},
                                   {size.y * 0.5f, 0}, {0, 0.5f});
        Shape(sign, UiShape::Play, {1, 1, 1, 0.95f});
        return b;
    }
    GameObject* Panel(const char* name, Transform* canvas) const {
        GameObject* o = scene.CreateObject(name, canvas);
        auto* r = o->AddComponent<RectTransform>();
        r->Stretch();
        // The backdrop covers the whole screen, cutouts included, and it takes touches so that
        // they do not reach what lies behind the panel.
        r->ignoreSafeArea = true;
        Shape(o, UiShape::White, kBack, true);
        return o;
    }
    // A group that keeps its designed size and shrinks to fit.
    Transform* Group(const char* name, Transform* parent, Vec2 size, Vec2 at, Vec2 landSize,
                     Vec2 landAt) const {
        GameObject* o = Element(name, parent, size, at);
        Landscape(o, landSize, landAt);
        // Pieces inside can use fixed distances, because the group scales as a whole when the
        // screen is too small for it.
        o->GetComponent<RectTransform>()->shrinkToFit = true;
        return o->transform();
    }
};

template <typename T>
std::function<void()> Call(const Ref<T>& target, void (T::*op)()) {
    // The reference is copied and tested at the click, not when the button is built, so a click
    // after the target is gone does nothing.
    return [target, op] {
        if (target) {
            (target.Get()->*op)();
        }
    };
}

template <typename T>
std::function<void()> Call(const Ref<T>& target, void (T::*op)(int), int value) {
    // The same with an argument fixed at build time. It is copied, so a loop counter can be passed
    // without every button ending up with its last value.
    return [target, op, value] {
        if (target) {
            (target.Get()->*op)(value);
        }
    };
}

// ---- the bonus bar ---------------------------------------------------------------------

constexpr float kZone = 100;   // width of one multiplier zone
// Together with half of the needle's width, 340 + 9 = 349, the swing stays just inside the bar,
// which reaches 350 either side.
constexpr float kReach = 340;  // the needle's swing either side of the middle

// The needle sweeps from the middle (x5) right, back across to the left and
// to the middle again; each zone it enters sets its multiplier.
const std::shared_ptr<AnimatorController>& SweepController() {
    // Built once and shared. The event times are worked out from the zone width and the reach, on
    // the footing that the needle moves evenly between the keys; other easing would set a
    // multiplier before or after the needle is seen to enter its zone.
    static const auto controller = [] {
        constexpr float kLength = 2.4f;
        auto clip = std::make_shared<AnimationClip>("Sweep", kLength, true);
        clip->KeyFloat("needle", 0, 0);
        clip->KeyFloat("needle", 0.6f, kReach);
        clip->KeyFloat("needle", 1.8f, -kReach);
        // Ends where it began, so the loop has no jump. The speed is the same throughout: 340
        // units in 0.6, then 680 in 1.2, then 340 in 0.6.
        clip->KeyFloat("needle", kLength, 0);
        const char* const right[] = {"Multiply4", "Multiply3", "Multiply2"};
        for (int i = 0; i < 3; ++i) {  // 0 to the right edge
            // Zone borders lie at 50, 150 and 250 from the middle. The time is the share of the
            // way to 340 covered by then: 0.6 * 50 / 340 = 0.088 for x4, then 0.265 for x3 and
            // 0.441 for x2.
            clip->AddEvent(0.6f * (0.5f + static_cast<float>(i)) * kZone / kReach, right[i]);
        }
        const char* const left[] = {"Multiply3", "Multiply4", "Multiply5",
                                    "Multiply4", "Multiply3", "Multiply2"};
        for (int i = 0; i < 6; ++i) {  // right edge to left edge
            // The borders met on the way left are 250, 150, 50, -50, -150 and -250. The first is
            // 90 units from the turn, so it falls at 0.6 + 1.2 * 90 / 680 = 0.759; the last falls
            // at 1.641.
            const float x = 2.5f * kZone - static_cast<float>(i) * kZone;
            clip->AddEvent(0.6f + 1.2f * (kReach - x) / (2 * kReach), left[i]);
        }
        const char* const back[] = {"Multiply3", "Multiply4", "Multiply5"};
        for (int i = 0; i < 3; ++i) {  // left edge back to the middle
            const float x = -2.5f * kZone + static_cast<float>(i) * kZone;
            // The borders here are -250, -150 and -50, met at 1.959, 2.135 and 2.312. The last
            // sets x5, which still holds when the clip starts over in the middle zone; that is why
            // time 0 has no event of its own.
            clip->AddEvent(1.8f + 0.6f * (x + kReach) / kReach, back[i]);
        }
        auto c = std::make_shared<AnimatorController>("Sweep");
        c->AddState("Sweep", clip);
        c->SetDefaultState("Sweep");
        return c;
    }();
    return controller;
}

// Needs menuFinished to be built already, since the bar is placed inside it. Unlike the other
// panels it makes no screen of its own; it leaves the pieces in the menu's fields.
void BuildBonus(const Builder& ui, RaraveduMenu* menu) {
    Transform* award = menu->menuFinished->transform()->Find("AwardColumn");
    award = award ? award->Find("Award") : nullptr;
    if (!award) {
        // Without the award column there is nowhere to put the bar: the menu's bonus fields stay
        // unset and the other panels are still built.
        return;
    }
    Ref<RaraveduMenu> self = menu;
    GameObject* bar = ui.Element("menubonus", award, {7 * kZone, 110}, {0, -75});
    menu->menubonus = bar;
    auto* tick = bar->AddComponent<AudioSource>();
    tick->clip = SoundClip("multiplier_tick");
    menu->multiplier = bar->AddComponent<BonusMultiply>();
    // Left to right along the bar. The order has to match the event names in SweepController, or
    // the needle would set a different multiplier from the one it points at.
    const int values[] = {2, 3, 4, 5, 4, 3, 2};
    const Color tones[] = {{0.25f, 0.5f, 0.9f, 1},
                           {0.2f, 0.7f, 0.45f, 1},
                           {0.95f, 0.6f, 0.15f, 1},
                           {0.9f, 0.22f, 0.3f, 1}};
    for (int i = 0; i < 7; ++i) {
        // Centres run from -300 to 300 with the fourth zone at 0, which puts the borders at 50,
        // 150 and 250 as the sweep expects. Each zone is drawn 94 wide, leaving a gap of 6.
        const float x = (static_cast<float>(i) - 3) * kZone;
        GameObject* zone = ui.Element("Zone", bar->transform(), {kZone - 6, 80}, {x, 0});
        // The colour goes with the multiplier, not the place: x2 takes tone 0 and x5 takes tone 3,
        // so both x3 zones look alike.
        Builder::Shape(zone, UiShape::RoundedRect, tones[values[i] - 2]);
        ui.Line("Value", zone->transform(), {kZone, 80}, {0, 0}, "x" + std::to_string(values[i]),
                40, false);
    }
    GameObject* needle = ui.Element("Needle", bar->transform(), {18, 120}, {0, 0});
    Builder::Shape(needle, UiShape::RoundedRect, {1, 1, 1, 1});
    auto* sweep = bar->AddComponent<Animator>();
    Ref<RectTransform> needleRect = needle->GetComponent<RectTransform>();
    // The name must be the one the clip's keys use. The function holds a checked reference, so a
    // sweep that outlives its needle writes nothing.
    sweep->BindFloat("needle", [needleRect](float x) {
        if (needleRect) {
            needleRect->anchoredPosition.x = x;
        }
    });
    sweep->SetController(SweepController());

    // The two buttons share a row: this one covers -370 to 30 and the refusal 50 to 370, with 20
    // between them.
    Button* claim = ui.VideoButton("buttonClainBonus", award, {400, 180}, {-170, -225}, kGo,
                                   "CLAIM", Call(self, &RaraveduMenu::ButtonClaimBonus));
    menu->buttonClainBonus = claim->gameObject();
    auto* caption = claim->transform()->Find("Label")->gameObject()->GetComponent<RectTransform>();
    // The button carries two lines, so the caption is moved to the upper 55 percent and the amount
    // below takes the lower 55. The two areas share a narrow strip in the middle.
    caption->anchorMin = {0.25f, 0.45f};
    GameObject* value = ui.Element("textBonusvalue", claim->transform(), {0, 0}, {0, 0});
    auto* valueRect = value->GetComponent<RectTransform>();
    valueRect->Stretch();
    valueRect->anchorMin = {0.25f, 0};
    valueRect->anchorMax = {1, 0.55f};
    // A starting text, not a key. The menu keeps the pointer so the amount can be rewritten.
    menu->textBonusvalue = ui.Label(value, " + 0", 60, false);
    menu->textBonusvalue->color = {1, 0.9f, 0.35f, 1};
    menu->buttonNoBonus = ui.ButtonWith("buttonNoBonus", award, {320, 150}, {210, -225}, kMuted,
                                        "NO THANKS", Call(self, &RaraveduMenu::ButtonNoBonus))
                              ->gameObject();
    // The bar and both buttons are siblings, so each has to be hidden, and later shown, on its
    // own.
    bar->SetActive(false);
    menu->buttonClainBonus->SetActive(false);
    menu->buttonNoBonus->SetActive(false);
}

// ---- the comeback prize ----------------------------------------------------------------

void BuildComeback(const Builder& ui, Transform* canvas, RaraveduMenu* menu) {
    Ref<RaraveduMenu> self = menu;
    GameObject* panel = ui.Panel("menuComebackPrize", canvas);
    menu->menuComebackPrize = panel;
    Transform* card =
        ui.Group("Card", panel->transform(), {900, 1100}, {0, 0}, {1500, 800}, {0, 0});
    // In portrait the pieces are stacked down the card; in landscape the title and coin go to x
    // -360 and the buttons to about 340, so the lower card still has room for them.
    Builder::Shape(card->gameObject(), UiShape::RoundedRect, {0.08f, 0.14f, 0.32f, 0.95f});
    menu->textComebackPrize =
        ui.Line("textComebackPrize", card, {820, 260}, {0, 380}, "WELCOME BACK!", 84);
    Builder::Landscape(menu->textComebackPrize->gameObject(), {700, 200}, {-360, 220});
    GameObject* coin = ui.Element("Coin", card, {300, 300}, {0, 90});
    Builder::Shape(coin, UiShape::Coin, {1, 1, 1, 1});
    Builder::Landscape(coin, {300, 300}, {-360, -60});
    // A child of the coin, so it moves with it in landscape and needs no second placement. The
    // figure is literal text and the menu gets no pointer to it, so it is not tied to the prize
    // actually paid.
    Text* amount = ui.Line("Amount", coin->transform(), {300, 120}, {0, -200}, "+ 50", 80, false);
    amount->color = {1, 0.9f, 0.35f, 1};
    Button* claim = ui.VideoButton("buttonClaimPrize", card, {600, 180}, {-0, -250}, kGo, "CLAIM",
                                   Call(self, &RaraveduMenu::ButtonClaimPassiveBonus));
    Builder::Landscape(claim->gameObject(), {600, 180}, {340, 90});
    // The button itself is kept here, where the skip button below is kept as its object.
    menu->buttonClaimPrize = claim;
    // Turns while no video is ready yet.
    GameObject* loading =
        ui.Element("imageLoadingRV", claim->transform(), {90, 90}, {-60, 0}, {1, 0.5f});
    // Placed from the button's right edge, 60 units in, opposite the play sign.
    Builder::Shape(loading, UiShape::Ring, {1, 1, 1, 0.8f});
    loading->AddComponent<RotarSimples>();
    menu->imageLoadingRV = loading;
    GameObject* skip =
        ui.ButtonWith("buttonSkipPrize", card, {480, 150}, {0, -450}, kMuted, "NO THANKS",
                      Call(self, &RaraveduMenu::ButtonSkipComebackPrize))
            ->gameObject();
    Builder::Landscape(skip, {480, 150}, {340, -140});
    menu->buttonSkipPrize = skip;
    panel->SetActive(false);
}

// ---- the gift panel --------------------------------------------------------------------

void BuildGift(const Builder& ui, Transform* canvas, RaraveduMenu* menu) {
    GameObject* panel = ui.Panel("menuGift", canvas);
    menu->menuGift = panel;
    panel->SetActive(false);  // the control starts each time it is shown
    panel->AddComponent<AudioSource>();
    // Added while the panel is switched off, so the control does not start before the pictures and
    // buttons assigned below are in place. The other panels are hidden at the end of their
    // builders; this order should not be copied from them.
    auto* gift = panel->AddComponent<GiftControl>();
    Ref<GiftControl> self = gift;
    gift->soundCount = SoundClip("gift_count");
    gift->soundUnlock = SoundClip("unlock");
    gift->soundLocked = SoundClip("locked");
    // An empty entry at index 0, so that gift g is found at giftImages[g] with no subtraction. The
    // list ends up one longer than the number of gifts.
    gift->giftImages.push_back({});
    for (int g = 1; g <= RewardPictures::kGifts; ++g) {
        gift->giftImages.push_back(RewardPictures::Gift(g));
    }

    // In landscape the picture and its percentage side by side, above the
    // corner the last-map banner takes.
    Transform* show =
        ui.Group("GiftShow", panel->transform(), {900, 1000}, {0, 330}, {1000, 700}, {-420, 120});
    Text* title = ui.Line("Title", show, {900, 140}, {0, 420}, "GIFTS", 100);
    Builder::Landscape(title->gameObject(), {900, 120}, {0, 290});
    GameObject* rays = ui.Element("imageRaysWon", show, {760, 760}, {0, 20});
    Builder::Landscape(rays, {600, 600}, {-180, -40});
    Builder::Shape(rays, UiShape::SoftCircle, {1, 0.85f, 0.3f, 0.55f});
    rays->AddComponent<RotarSimples>();
    rays->SetActive(false);
    gift->imageRaysWon = rays;
    // The locked picture in shadow; the lock fills it with colour from below.
    GameObject* shadow = ui.Element("giftImage", show, {560, 560}, {0, 20});
    Builder::Landscape(shadow, {460, 460}, {-180, -40});
    // No sprite yet: the picture depends on the gift. This image and lockImage must show the same
    // gift at the same size and place in both layouts, or the coloured part will not line up with
    // its shadow.
    gift->giftImage = Builder::Picture(shadow, UiSprite{}, {0.22f, 0.22f, 0.3f, 1});
    GameObject* filled = ui.Element("lockImage", show, {560, 560}, {0, 20});
    Builder::Landscape(filled, {460, 460}, {-180, -40});
    Image* lock = Builder::Picture(filled, UiSprite{}, {1, 1, 1, 1});
    lock->type = ImageType::Filled;
    lock->fillMethod = FillMethod::Vertical;
    gift->lockImage = lock;
    gift->textPercent = ui.Line("textPercent", show, {600, 150}, {0, -360}, "0%", 110, false);
    // Moves from below the picture to beside it: in landscape the picture ends at x 50 and this
    // text begins at 120.
    Builder::Landscape(gift->textPercent->gameObject(), {360, 150}, {300, -40});

    Transform* buttons =
        ui.Group("GiftButtons", panel->transform(), {700, 420}, {0, -640}, {700, 520}, {480, -40});
    // Five buttons share two places: open, faster and continue take the upper, the two refusals
    // the lower. Buttons in the same place cover each other, so no more than one of each set
    // should be shown at a time.
    const Vec2 first{0, 110};
    const Vec2 second{0, -110};
    gift->buttonOpenGift = ui.VideoButton("buttonOpenGift", buttons, {620, 180}, first, kGo, "OPEN",
                                          Call(self, &GiftControl::ButtonGiftClaim))
                               ->gameObject();
    gift->buttonAccelerate =
        ui.VideoButton("buttonAccelerate", buttons, {620, 180}, first, kGo, "FASTER",
                       Call(self, &GiftControl::ButtonAccelerateGift))
            ->gameObject();
    gift->buttonContinue = ui.ButtonWith("buttonContinue", buttons, {560, 180}, first, kWay,
                                         "CONTINUE", Call(self, &GiftControl::ButtonContinue))
                               ->gameObject();
    gift->buttonLoseGift = ui.ButtonWith("buttonLoseGift", buttons, {480, 150}, second, kMuted,
                                         "NO THANKS", Call(self, &GiftControl::ButtonLoseGift))
                               ->gameObject();
    gift->buttonNoThanks = ui.ButtonWith("buttonNoThanks", buttons, {480, 150}, second, kMuted,
                                         "NO THANKS", Call(self, &GiftControl::ButtonNoThanks))
                               ->gameObject();
    for (GameObject* b :
         {gift->buttonOpenGift.Get(), gift->buttonAccelerate.Get(), gift->buttonContinue.Get(),
          gift->buttonLoseGift.Get(), gift->buttonNoThanks.Get()}) {
        // All start hidden; showing the panel alone brings up no button until one is switched on.
        b->SetActive(false);
    }
}

// ---- the skin panel --------------------------------------------------------------------

void BuildSkins(const Builder& ui, Transform* canvas, RaraveduMenu* menu) {
    GameObject* panel = ui.Panel("menuSkins", canvas);
    menu->menuSkins = panel;
    auto* skins = panel->AddComponent<MenuSkins>();
    Ref<MenuSkins> self = skins;
    skins->iconNotOpen = RewardPictures::LockedSkin();
    for (int k = 2; k <= MenuSkins::kSkins; ++k) {
        // Stored at the skin number less one. Index 0 is left empty here, because the first skin's
        // picture is put straight into its image further down.
        skins->iconSkin[static_cast<size_t>(k - 1)] = RewardPictures::Skin(k);
    }
    // Each skin's claim button sits under its picture: two columns of three
    // in portrait, one row of six in landscape.
    Transform* grid =
        ui.Group("Content", panel->transform(), {1000, 1800}, {0, 0}, {1760, 900}, {0, 0});
    Text* title = ui.Line("Title", grid, {900, 140}, {0, 820}, "SKINS", 100);
    Builder::Landscape(title->gameObject(), {900, 120}, {0, 380});
    constexpr float kLandCell = 240;
    constexpr float kCell = 300;
    constexpr float kClaimBelow = 235;
    // Larger than a portrait cell by 36, so 18 units show as a rim on each side. It is a child of
    // the grid like the cells, so it can take a cell's position as it is.
    GameObject* marker = ui.Element("selected", grid, {kCell + 36, kCell + 36}, {0, 0});
    Builder::Shape(marker, UiShape::RoundedRect, {1, 0.82f, 0.2f, 1});
    skins->selected = marker;
    for (int k = 1; k <= MenuSkins::kSkins; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        const int rowIndex = (k - 1) / 2;
        const auto col = static_cast<float>((k - 1) % 2);
        const auto row = static_cast<float>(rowIndex);
        // Skins fill the rows left to right. Number 4 has row 1 and column 1, so it lies at (210,
        // 80); the rows are at 560, 80 and -400.
        const Vec2 portrait{(col - 0.5f) * 420, 560 - row * 480};
        // One row centred on 0, from -725 for skin 1 to 725 for skin 6. The 3.5 is the middle of 1
        // to 6 and has to change with the number of skins.
        const Vec2 landscape{(static_cast<float>(k) - 3.5f) * 290, 120};
        GameObject* b = ui.Element("buttonSkin", grid, {kCell, kCell}, portrait);
        Builder::Landscape(b, {kLandCell, kLandCell}, landscape);
        Builder::Shape(b, UiShape::RoundedRect, {0.18f, 0.24f, 0.45f, 1}, true);
        auto* button = b->AddComponent<Button>();
        // Selecting passes the skin number from 1, while the claim button below passes k - 1. Keep
        // the two apart when changing either method.
        button->AddListener(Call(self, &MenuSkins::ButtonSelectSkin, k));
        skins->buttonSkin[i] = button;
        // Only skin 1 has its picture from the start; the others stay without a sprite until one
        // is assigned.
        skins->imageSkin[i] = Builder::Picture(
            ui.Element("imageSkin", b->transform(), {kCell - 30, kCell - 30}, {0, 0}),
            k == 1 ? RewardPictures::Skin(1) : UiSprite{}, {1, 1, 1, 1});
        // Skin 1 is never claimed, so buttonClaim[0] stays unset and code going through that array
        // must allow for it.
        if (k >= 2) {
            // In portrait the button's top is 160 below the cell's centre, 10 under its lower
            // edge, and its bottom is 20 above the next row. In landscape 274 is as wide as a 290
            // step comfortably allows.
            Button* claim =
                ui.VideoButton("buttonClaim", grid, {300, 150}, portrait - Vec2(0, kClaimBelow),
                               kGo, "CLAIM", Call(self, &MenuSkins::ButtonClaimGift, k - 1));
            Builder::Landscape(claim->gameObject(), {274, 150}, landscape - Vec2(0, 230));
            claim->gameObject()->SetActive(false);
            skins->buttonClaim[i] = claim->gameObject();
        }
    }
    GameObject* back = ui.ButtonWith("buttonBack", grid, {480, 160}, {0, -810}, kWay, "BACK",
                                     Call(self, &MenuSkins::ButtonBack))
                           ->gameObject();
    Builder::Landscape(back, {480, 160}, {0, -330});
    panel->SetActive(false);
}

// ---- the flying coins ------------------------------------------------------------------

Template CoinTemplate() {
    return Template("CoinUI", [](Scene& scene) {
        GameObject* o = scene.CreateObject("CoinUI");
        auto* r = o->AddComponent<RectTransform>();
        // Anchored to the parent's corner rather than its middle, so a coin's position is counted
        // from that corner. The template gives it no parent; the code that makes a coin has to put
        // it in the layer.
        r->SetAnchors({0, 0}, {0, 0});
        r->sizeDelta = {72, 72};
        Builder::Shape(o, UiShape::Coin, {1, 1, 1, 1});
        o->AddComponent<CoinUI>();
        return o;
    });
}

}  // namespace

// Call it after the finished panel has been built and stored in the menu, because BuildBonus looks
// inside it. The remaining three build their own panels on the canvas and do not depend on each
// other.
void BuildRewardPanels(Scene& scene, Transform* canvas, RaraveduMenu* menu) {
    const Builder ui{scene};
    BuildBonus(ui, menu);
    BuildComeback(ui, canvas, menu);
    BuildGift(ui, canvas, menu);
    BuildSkins(ui, canvas, menu);
}

// Kept apart from the panels so that the caller decides when the layer is added to the canvas. It
// has no image, so it takes no touches from what lies beneath, and unlike the panels it is left
// switched on.
void BuildCoinLayer(Scene& scene, Transform* canvas, RaraveduMenu* menu) {
    GameObject* layer = scene.CreateObject("coinLayer", canvas);
    auto* r = layer->AddComponent<RectTransform>();
    r->Stretch();
    r->ignoreSafeArea = true;
    menu->coinLayer = layer;
    menu->coinUiPrefab = CoinTemplate();
}

}  // namespace rv
