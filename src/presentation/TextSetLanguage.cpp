#include "presentation/TextSetLanguage.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "presentation/TextManager.h"

namespace rv {

void TextSetLanguage::OnEnable() {
    StartSequence(SetaTexto());
}

Sequence TextSetLanguage::SetaTexto() {
    co_await EndOfFrame();
    // One text element serves plain and marked-up text alike.
    if (auto* text = GetComponent<Text>()) {
        text->text = TextManager::GetText(textId);
    }
}

}  // namespace rv
