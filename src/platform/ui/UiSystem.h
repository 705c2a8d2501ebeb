// The interface service. Add it to the frame loop before the renderer;
// its InputReady runs once the frame's input is in place.
// Each frame:
//   InputReady  lays out every canvas, hit-tests new touches against the
//               elements top-most first (later canvases by sort order, later
//               siblings, children over parents), sends presses, moves and
//               releases to buttons and the joystick, and records which
//               touches landed on the interface;
//   Render      lays out again (game code changed things during the frame)
//               and builds the draw list for the renderer (unless drawing
//               is off: the engine switches it off when nothing draws).
// Game code reads touches through WorldTouches() (or asks TouchOnUi) so that
// touches landing on interface elements never reach the world. Headless runs
// do the same layout and hit-testing; drawing can be switched off.
#pragma once

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/scene/FrameLoop.h"
#include "platform/ui/GrayscaleTextures.h"
#include "platform/ui/UiDrawList.h"

#include <cstdint>
#include <vector>

namespace rv {

class Button;
class Canvas;
class Component;
class GameObject;
class Graphic;
class PointerHandler;
class RectTransform;

class UiSystem : public EngineService {
public:
    UiSystem();
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The latest UiSystem created that is still alive, or null.
    [[nodiscard]] static UiSystem* Current();

    void InputReady() override;
    void AfterUpdate() override;
    void Render(float interpolation) override;
    void EndFrame() override;

    // For game code; safe without a UiSystem (nothing is then on the interface).
    // The touch began on the interface (a button, the joystick, any element
    // that takes touches); true until the touch ends.
    [[nodiscard]] static bool TouchOnUi(int fingerId);
    // The finger (or, for -1, the mouse pointer) is over an element now.
    [[nodiscard]] static bool IsPointerOverUi(int fingerId = -1);
    // This frame's touches without those that began on the interface.
    [[nodiscard]] static const std::vector<Touch>& WorldTouches();

    // For the renderer: built by Render, or on demand if asked first.
    [[nodiscard]] const UiDrawList& DrawList();
    // Off: Render lays out but builds no list (nothing draws it); DrawList()
    // still builds one on demand.
    void SetDrawingEnabled(bool on) { drawing_ = on; }
    [[nodiscard]] bool drawingEnabled() const { return drawing_; }

    // Direct use (tests, tools): layout of every canvas, and the draw list
    // from the latest layout.
    void Layout();
    void BuildDrawList();
    // How far (density-independent pixels) a finger moves before a press on a
    // button inside a scroll view becomes a drag of the view.
    static constexpr float kDragThresholdDp = 10;

    // The object of the top-most element under a screen point, or null.
    [[nodiscard]] GameObject* Raycast(Vec2 screen);
    [[nodiscard]] size_t elementCount() const;

private:
    struct Element;
    struct Frame;
    struct Pointer;

    void LayoutCanvas(Canvas* canvas);
    void Visit(GameObject* object, const Frame& parent, int parentIndex, float scale,
               bool canvasRoot);
    void EnsureLayout();
    [[nodiscard]] int HitTest(Vec2 screen) const;
    // The handler element that a press at `screen` goes to, or -1; `onUi` says
    // whether the press lands on the interface at all.
    [[nodiscard]] int ResolvePress(Vec2 screen, int fingerId, bool& onUi) const;
    [[nodiscard]] int HandlerAt(Vec2 screen, int fingerId) const;
    void ProcessTouches();
    // A moving finger held by a child of a dragging handler goes to that handler.
    void HandOverDrag(Pointer& p, const Touch& t);
    void ProcessWheel();
    // The nearest handler at or above element `index` that `wants`, or -1.
    [[nodiscard]] int AncestorHandler(int index, bool (*wants)(const PointerHandler&)) const;
    void Press(Pointer& p, const Touch& t);
    void Release(Pointer& p, const Touch& t, bool cancelled);
    void UpdateButtons();
    [[nodiscard]] static PointerHandler* HandlerOf(Component* c);

    std::vector<Element> elements_;
    std::vector<Pointer> pointers_;
    std::vector<Touch> worldTouches_;
    UiDrawList drawList_;
    GrayscaleTextures grayscale_;
    bool drawing_ = true;
    bool layoutFresh_ = false;
    int64_t builtFrame_ = -1;
    UiSystem* previous_ = nullptr;
};

}  // namespace rv
