// One button of the map list: its pictures, title and the map record it
// stands for (0-based; record i is build index i + 1).
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rv {

class Button;
class Image;
class Text;

class ItemButton : public Component {
public:
    int index = 0;
    Ref<Image> imageBack;       // tinted dark for a locked map
    Ref<Image> imageItem;       // the map's picture
    Ref<Text> title;            // "Map #" and the number
    Ref<Image> imageStars;      // star strip, shown through its fill
    Ref<Button> button;         // the clickable part
    Ref<GameObject> imageLock;  // a padlock over the picture of a locked map
};

}  // namespace rv
