#include "platform/render/RenderSystem.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(FrameSize, HeldToTheSmallerOfTheGpuLimitAndTheFixedCap) {
    struct Case {
        int width, height, gpuLimit;
        const char* problem;  // empty: drawable
    };
    const Case cases[] = {
        {1080, 1920, 4096, ""},
        {4096, 4096, 4096, ""},
        {4097, 100, 4096, "a 4097x100 frame is beyond this GPU's limit of 4096 pixels a side"},
        {100, 4097, 4096, "a 100x4097 frame is beyond this GPU's limit of 4096 pixels a side"},
        // A GPU that goes further is still held to what reads back.
        {8192, 8192, 16384, ""},
        {8193, 16, 16384, "a 8193x16 frame is beyond 8192 pixels a side"},
        // No GPU to ask.
        {8192, 16, 0, ""},
        {16, 8193, 0, "a 16x8193 frame is beyond 8192 pixels a side"},
        {0, 100, 4096, "a 0x100 frame has no pixels"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenderSystem::FrameSizeProblem(c.width, c.height, c.gpuLimit), c.problem)
            << c.width << "x" << c.height << " on " << c.gpuLimit;
    }
}

}  // namespace
}  // namespace rv
