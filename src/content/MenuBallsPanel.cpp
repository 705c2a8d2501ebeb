// The ball store panel: the kind on show turning slowly between the paging
// arrows, its name and price, buy or use, the cash video. In landscape the
// picture and its arrows go left, price and buttons right.
#include "content/PanelKit.h"
#include "menus/MenuBalls.h"
#include "menus/RaraveduMenu.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/RotarSimples.h"

namespace rv {
// The store component is made before the panel because the button callbacks bind to it. The
// function then fills in the component's references piece by piece, links store and menu both
// ways, and returns the panel hidden.
GameObject* BuildMenuBalls(Scene& scene, Transform* canvas, RaraveduMenu* menu) {
    GameObject* o = scene.CreateObject("MenuBallsControl");
    auto* store = o->AddComponent<MenuBalls>();
    Ref<MenuBalls> self = store;
    store->menuControl = menu;
    GameObject* p = panel::StorePanel(scene, canvas, menu, "menuBalls", "BALLS",
                                      panel::Call(self, &MenuBalls::ButtonBack));
    o->transform()->SetParent(p->transform(), false);  // starts with the panel's first showing
    Transform* c = panel::ContentOf(p);

    // Pieces are placed twice: first size and position for portrait, then the same pair for
    // landscape. The picture is 360 units wide at (0, 300) upright and 320 wide at (-310, 140)
    // sideways.
    GameObject* icon = panel::Element(scene, "itemIcon", c, {360, 360}, {0, 300});
    panel::Landscape(icon, {320, 320}, {-310, 140});
    store->itemIcon = panel::Picture(icon, UiShape::Circle, {0.9f, 0.15f, 0.15f, 1});
    icon->AddComponent<RotarSimples>()->velocidade = 25;  // turning slowly

    Button* previous =
        panel::ButtonWith(scene, "buttonPrevious", c, {-400, 300}, {150, 150}, panel::kBlue, "<",
                          panel::Call(self, &MenuBalls::ButtonPreviousItem), false);
    // In landscape the arrows drop below the picture instead of flanking it. Their x positions,
    // -480 and -140, average -310, the picture's own centre, so move all three together.
    panel::Landscape(previous->gameObject(), {150, 150}, {-480, -230});
    Button* next = panel::ButtonWith(scene, "buttonNext", c, {400, 300}, {150, 150}, panel::kBlue,
                                     ">", panel::Call(self, &MenuBalls::ButtonNextItem), false);
    panel::Landscape(next->gameObject(), {150, 150}, {-140, -230});

    GameObject* name = panel::Element(scene, "itemName", c, {800, 110}, {0, 60});
    panel::Landscape(name, {560, 100}, {-310, -75});
    store->itemName = panel::Label(name, "", 84);

    GameObject* price = panel::Element(scene, "itemPrice", c, {300, 90}, {40, -40});
    panel::Landscape(price, {300, 100}, {350, 230});
    store->itemPrice = panel::Label(price, "", 64);
    store->itemPrice->color = panel::kGold;
    // The coin's centre stays 170 units left of the price's in both layouts: 40 to -130 upright,
    // 350 to 180 sideways. Moving one alone breaks the pair.
    GameObject* coin = panel::Element(scene, "imageCoin", c, {76, 76}, {-130, -40});
    panel::Landscape(coin, {76, 76}, {180, 230});
    panel::Picture(coin, UiShape::Coin, {1, 1, 1, 1});
    store->imageCoin = coin;

    Button* buy = panel::ButtonWith(scene, "buttonBuy", c, {0, -170}, {480, 160}, panel::kGreen,
                                    "BUY", panel::Call(self, &MenuBalls::ButtonBuy));
    panel::Landscape(buy->gameObject(), {480, 160}, {300, 60});
    store->buttonBuy = buy;
    // Shares its place and size with the buy button in both layouts, so the two are alternatives
    // and would cover each other if shown together. A change to one placement has to be made to
    // the other.
    Button* use = panel::ButtonWith(scene, "buttonUse", c, {0, -170}, {480, 160}, panel::kGreen,
                                    MenuBalls::UseCaption(false),
                                    panel::Call(self, &MenuBalls::ButtonUse), false);
    panel::Landscape(use->gameObject(), {480, 160}, {300, 60});
    store->buttonUse = use;
    // The button helper returns only the button, so its caption is looked up among the children to
    // let the store change it later.
    store->useText = use->gameObject()->GetComponentInChildren<Text>();

    Button* cash = panel::ButtonWith(scene, "buttonCashRewarded", c, {0, -340}, {480, 150},
                                     {0.85f, 0.6f, 0.1f, 1}, "+150",
                                     panel::Call(self, &MenuBalls::ButtonCashReward), false);
    panel::Landscape(cash->gameObject(), {480, 150}, {300, -150});
    // As a child of the button, the icon follows it between layouts. The button is 480 wide in
    // both, so one offset is enough: the icon spans -205 to -135, inside the left edge at -240.
    GameObject* play = panel::Element(scene, "Play", cash->transform(), {70, 70}, {-170, 0});
    panel::Picture(play, UiShape::Play, {1, 1, 1, 1});
    store->buttonCashRewarded = cash;

    p->SetActive(false);
    menu->ballsStore = store;
    return p;
}

}  // namespace rv
