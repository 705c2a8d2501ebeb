/*
 * Appends vertices and triangles to the shared draw list, applying the current transform, alpha,
 * texture and clip as geometry arrives. Transform and alpha are baked into each vertex when it is
 * added; texture and clip are read when a triangle is added, so they need to be set before it.
 */
#include "platform/ui/UiMeshBuilder.h"

namespace rv {
namespace {
bool SameRect(const UiRect& a, const UiRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

uint32_t UiMeshBuilder::AddVertex(Vec2 position, Vec2 uv, const Color& color) {
    if (!identity_) {
        position = Vec2(transform_ * Vec3(position, 1.0f));
    }
    list_.vertices.push_back({position, uv, {color.r, color.g, color.b, color.a * alpha_}});
    return static_cast<uint32_t>(list_.vertices.size() - 1);
}

// Compares with the last command only: joining an earlier one with the same texture would break
// the back-to-front order.
void UiMeshBuilder::MatchCommand() {
    auto& cmds = list_.commands;
    if (!cmds.empty() && cmds.back().texture == texture_ && SameRect(cmds.back().clip, clip_)) {
        return;
    }
    UiDrawCommand cmd;
    cmd.texture = texture_;
    cmd.firstIndex = static_cast<uint32_t>(list_.indices.size());
    cmd.clip = clip_;
    cmds.push_back(cmd);
}

void UiMeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    MatchCommand();
    list_.indices.push_back(a);
    list_.indices.push_back(b);
    list_.indices.push_back(c);
    list_.commands.back().indexCount += 3;
}

void UiMeshBuilder::AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Color& color) {
    // Corners run counter-clockwise from the bottom left, giving triangles 0-1-2 and 0-2-3 along
    // one diagonal.
    const uint32_t a = AddVertex(min, uvMin, color);
    const uint32_t b = AddVertex({max.x, min.y}, {uvMax.x, uvMin.y}, color);
    const uint32_t c = AddVertex(max, uvMax, color);
    const uint32_t d = AddVertex({min.x, max.y}, {uvMin.x, uvMax.y}, color);
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

}  // namespace rv
