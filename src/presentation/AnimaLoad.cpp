/*
 * Plays numbered pictures as a timed sequence. Each starter copies one logo's settings into the
 * shared working fields and then starts AnimaTempo, which passes each path to ShowFrame. The
 * sequence reads those fields again at every step, so they must be set before it starts, and
 * changing them midway alters the run.
 */
#include "presentation/AnimaLoad.h"

#include "platform/resources/Pictures.h"

#include <cstdio>

namespace rv {

std::string AnimaLoad::FramePath(const std::string& base, int n) {
    // Room for any 32-bit int with its sign and terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", n);
    return base + digits;
}

void AnimaLoad::AnimaMarca() {
    nomeQuadro = nomeQuadroMarca;
    quadroAtual = 0;
    quadroMax = quadroMaxMarca;
    targetImage = targetImageMarca;
    // Reset because a product logo may have left it true, which would hide the mark at the end.
    desligarFinal = false;
    StartSequence(AnimaTempo());
}

void AnimaLoad::AnimaZibbora() {
    nomeQuadro = nomeQuadroZibbora;
    quadroMax = quadroMaxZibbora;
    targetImage = targetImageZibbora;
    if (targetImage) {
        targetImage->SetEnabled(true);
    }
    desligarFinal = true;
    quadroAtual = 0;
    StartSequence(AnimaTempo());
}

void AnimaLoad::AnimaWexbar() {
    quadroMax = quadroMaxWexbar;
    nomeQuadro = nomeQuadroWexbar;
    targetImage = targetImageZibbora;  // both product logos share one image
    if (targetImage) {
        targetImage->SetEnabled(true);
    }
    desligarFinal = true;
    quadroAtual = 0;
    StartSequence(AnimaTempo());
}

void AnimaLoad::ShowFrame(const std::string& path) {
    if (useQuad3D && target && !target->materials.empty() && target->materials.front()) {
        target->materials.front()->mainTexture = Pictures::LoadTexture(path);
    }
    if (useSprite && targetSprite) {
        targetSprite->texture = Pictures::LoadTexture(path);
    }
    if (useUI && targetImage) {
        // The sprite holds a bare pointer, so the outgoing picture is kept here for one more call.
        uiPrevious_ = std::move(uiFrame_);
        uiFrame_ = Pictures::LoadUiTexture(path);
        UiSprite sprite;
        sprite.texture = uiFrame_.get();
        targetImage->SetSprite(sprite);
    }
}

Sequence AnimaLoad::AnimaTempo() {
    if (targetImage) {
        targetImage->SetEnabled(true);
    }
    // The bound is inclusive: quadroMax 45 shows 46 frames, 4.6 s at 0.1 s each.
    while (quadroAtual <= quadroMax) {
        ShowFrame(FramePath(nomeQuadro, quadroAtual));
        co_await Wait(tempoQuadro);
        ++quadroAtual;
    }
    if (desligarFinal) {
        co_await Wait(kHideAfterSeconds);
        // Checked again since the field may have changed during the waits.
        if (targetImage) {
            targetImage->SetEnabled(false);
        }
    }
}

}  // namespace rv
