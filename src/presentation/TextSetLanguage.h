// Put on a text element whose text is a localisation key: each time the
// element is enabled, at the end of that frame, its text becomes the key's
// text in the language loaded now. A language loaded later shows once the
// element is enabled again.
#pragma once

#include "platform/scene/Component.h"

#include <string>

namespace rv {

class TextSetLanguage : public Component {
public:
    std::string textId;

    void OnEnable() override;

private:
    Sequence SetaTexto();
};

}  // namespace rv
