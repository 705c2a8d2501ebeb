#include "platform/render/FrameData.h"
#include "platform/render/RenderTarget.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv {
namespace {

CameraPass Pass(ViewportRect viewport, CameraClear clear = CameraClear::Color,
                RenderTarget* target = nullptr) {
    CameraPass p;
    p.viewport = viewport;
    p.clear = clear;
    p.target = target;
    return p;
}

TEST(OverdrawnByLaterPass, OnlyAPassAllOfWhosePixelsALaterOneClearsIsLeftOut) {
    const ViewportRect full{0, 0, 540, 960};
    const ViewportRect top{0, 480, 540, 480};
    RenderTarget picture(64, 64);
    struct Case {
        const char* what;
        std::vector<CameraPass> passes;
        std::vector<bool> overdrawn;
    };
    const Case cases[] = {
        {"one camera", {Pass(full)}, {false}},
        {"a full camera over another", {Pass(full), Pass(full)}, {true, false}},
        {"a camera over a smaller one", {Pass(top), Pass(full)}, {true, false}},
        {"a smaller camera over a full one", {Pass(full), Pass(top)}, {false, false}},
        {"drawn over, not cleared",
         {Pass(full), Pass(full, CameraClear::DepthOnly)},
         {false, false}},
        {"another target", {Pass(full), Pass(full, CameraClear::Color, &picture)}, {false, false}},
        {"hidden two cameras later",
         {Pass(top), Pass(full, CameraClear::DepthOnly), Pass(full)},
         {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameData frame;
        frame.passes = c.passes;
        for (size_t i = 0; i < c.passes.size(); ++i) {
            EXPECT_EQ(OverdrawnByLaterPass(frame, i), c.overdrawn[i]) << "pass " << i;
        }
    }
}

}  // namespace
}  // namespace rv
