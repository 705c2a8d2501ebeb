// Frame-by-frame logo animations whose frames are pictures loaded by path:
// frame n of base path B is B followed by n padded with zeros to three
// digits ("LogoMarca/Marca_assina_00" + "007"; 100 and more as they are).
// Frames run 0..quadroMax, tempoQuadro seconds each on scaled time, shown on
// any of a 3D quad's material, a world sprite and an image element. The
// studio mark ends on its last frame; the two product logos hide their image
// 0.666 s after it. A missing frame leaves the surfaces without a picture
// for that frame and the animation goes on.
#pragma once

#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"

#include <memory>
#include <string>

namespace rv {

class AnimaLoad : public Component {
public:
    static constexpr float kHideAfterSeconds = 0.666f;

    std::string nomeQuadro;
    std::string nomeQuadroMarca = "LogoMarca/Marca_assina_00";
    int quadroMaxMarca = 45;
    Ref<Image> targetImageMarca;
    std::string nomeQuadroZibbora = "LogoTitulo/Titulo_00";
    int quadroMaxZibbora = 30;
    Ref<Image> targetImageZibbora;
    std::string nomeQuadroWexbar = "LogoBola/Bola_00";
    int quadroMaxWexbar = 44;
    bool desligarFinal = false;
    int quadroAtual = 0;
    int quadroMax = 0;
    float tempoQuadro = 0.1f;
    bool useQuad3D = true;
    Ref<MeshRenderer> target;
    bool useSprite = true;
    Ref<SpriteRenderer> targetSprite;
    bool useUI = true;
    Ref<Image> targetImage;

    void AnimaMarca();
    void AnimaZibbora();
    void AnimaWexbar();

    // Resource path of frame `n` of `base`.
    [[nodiscard]] static std::string FramePath(const std::string& base, int n);

private:
    Sequence AnimaTempo();
    void ShowFrame(const std::string& path);

    // The picture targetImage shows, and the one before it, kept until the
    // interface has surely drawn its last frame with it.
    std::shared_ptr<UiTexture> uiFrame_;
    std::shared_ptr<UiTexture> uiPrevious_;
};

}  // namespace rv
