/*
 * Registers the logo pictures, then loads every frame by its numbered path and checks its size,
 * that the sequence moves, and that it ends where expected.
 */
#include "content/LogoFrames.h"

#include "platform/resources/Pictures.h"
#include "presentation/AnimaLoad.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(LogoFrames, EveryFrameOfTheThreeAnimationsIsDrawnAndMoves) {
    RegisterLogoFrames();
    struct Case {
        const char* base;
        int last;
    };
    for (Case c : {Case{"LogoMarca/Marca_assina_00", 45}, Case{"LogoTitulo/Titulo_00", 30},
                   Case{"LogoBola/Bola_00", 44}}) {
        SCOPED_TRACE(c.base);
        PixelImage previous;
        int changes = 0;
        for (int n = 0; n <= c.last; ++n) {
            PixelImage frame;
            ASSERT_TRUE(Pictures::Load(AnimaLoad::FramePath(c.base, n), frame)) << n;
            EXPECT_EQ(frame.width, 256);
            EXPECT_EQ(frame.height, 256);
            changes += frame.pixels != previous.pixels;
            previous = frame;
        }
        // Neighbouring frames may repeat, but not too often: with last at 45 the integer division
        // gives 33, so 33 of the 46 comparisons must differ.
        EXPECT_GE(changes, c.last * 3 / 4);
        PixelImage none;
        EXPECT_FALSE(Pictures::Load(AnimaLoad::FramePath(c.base, c.last + 1), none));
    }
}

}  // namespace
}  // namespace rv
