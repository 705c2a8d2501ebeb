// The map list panel: a scrolling grid of map buttons (three a row upright,
// four sideways) between the title and the PRIVACY and BACK buttons. A map
// button shows the map's picture (the sprite registered under its record's
// `image`, a plain frame when there is none), "Map #N" and its star strip.
#include "content/PanelKit.h"
#include "menus/ItemButton.h"
#include "menus/MenuMaps.h"
#include "menus/RaraveduMenu.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace rv {
namespace {

constexpr Vec2 kCell{280, 310};

GameObject* MapButton(Scene& scene) {
    GameObject* o = scene.CreateObject("MapButton");
    auto* rt = o->AddComponent<RectTransform>();
    rt->sizeDelta = kCell;
    auto* item = o->AddComponent<ItemButton>();
    item->imageBack = panel::Picture(o, UiShape::RoundedRect, {0.22f, 0.3f, 0.5f, 1}, true);
    auto* button = o->AddComponent<Button>();
    button->disabledColor = {1, 1, 1, 1};  // a locked map shows its own dark tint
    item->button = button;
    Transform* t = o->transform();
    GameObject* picture = panel::Element(scene, "imageItem", t, {240, 150}, {0, 60});
    item->imageItem = panel::Picture(picture, UiShape::RoundedRect, {0.55f, 0.6f, 0.7f, 1});
    GameObject* lock = panel::Element(scene, "imageLock", picture->transform(), {90, 90}, {0, 0});
    panel::Picture(lock, UiShape::Lock, {1, 1, 1, 0.9f});
    lock->SetActive(false);
    item->imageLock = lock;
    GameObject* title = panel::Element(scene, "title", t, {260, 60}, {0, -45});
    item->title = panel::Label(title, "Map #", 44);
    GameObject* starsBack = panel::Element(scene, "StarsBack", t, {210, 70}, {0, -110});
    panel::Picture(starsBack, UiShape::Stars3, {0, 0, 0, 0.45f});
    GameObject* stars = panel::Element(scene, "imageStars", t, {210, 70}, {0, -110});
    item->imageStars = panel::Picture(stars, UiShape::Stars3, {1, 0.82f, 0.15f, 1});
    item->imageStars->type = ImageType::Filled;
    item->imageStars->fillMethod = FillMethod::Horizontal;
    return o;
}

}  // namespace

GameObject* BuildMenuMaps(Scene& scene, Transform* canvas, RaraveduMenu* menu) {
    GameObject* o = scene.CreateObject("MenuMapsControl");
    auto* maps = o->AddComponent<MenuMaps>();
    Ref<MenuMaps> self = maps;
    maps->menuControl = menu;
    maps->prefabBotao = Template("MapButton", MapButton);
    GameObject* p = panel::StorePanel(scene, canvas, menu, "menuMaps", "MAPS",
                                      panel::Call(self, &MenuMaps::ButtonBack));
    // The controller shows and hides with the panel: each showing rebuilds the list.
    o->transform()->SetParent(p->transform(), false);
    Transform* c = panel::ContentOf(p);

    GameObject* window = panel::Element(scene, "List", c, {1000, 960}, {0, 20});
    panel::Landscape(window, {1240, 600}, {0, 20});  // clear of the buttons below
    panel::Picture(window, UiShape::RoundedRect, {0, 0, 0, 0.25f}, true);
    window->AddComponent<RectMask>();
    auto* scroll = window->AddComponent<ScrollRect>();
    GameObject* list = scene.CreateObject("content", window->transform());
    auto* listRect = list->AddComponent<RectTransform>();
    listRect->SetAnchors({0, 1}, {1, 1});
    listRect->pivot = {0, 1};
    listRect->sizeDelta = {0, 0};
    auto* grid = list->AddComponent<GridLayoutGroup>();
    grid->cellSize = kCell;
    grid->spacing = {20, 20};
    grid->paddingLeft = grid->paddingRight = grid->paddingTop = grid->paddingBottom = 20;
    grid->fitHeight = true;
    scroll->content = listRect;
    maps->content = list;
    maps->scroll = scroll;

    Transform* back = c->Find("buttonBack");
    back->gameObject()->GetComponent<RectTransform>()->anchoredPosition = {250, -560};
    back->gameObject()->GetComponent<RectTransform>()->sizeDelta = {440, 160};
    Button* privacy = panel::ButtonWith(scene, "buttonPrivacy", c, {-250, -560}, {440, 160},
                                        {0.35f, 0.38f, 0.5f, 1}, "PRIVACY",
                                        panel::Call(self, &MenuMaps::ButtonPrivacy));
    panel::Landscape(privacy->gameObject(), {440, 160}, {-300, -380});

    p->SetActive(false);
    menu->mapsList = maps;
    return p;
}

}  // namespace rv
