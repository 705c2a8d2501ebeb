/*
 * Turns the enabled canvases into a flat list of placed elements, then uses that list for touches,
 * the mouse wheel, button states and drawing. Parents precede their children and lower canvases
 * precede higher ones, so walking forwards draws back to front and walking backwards finds the
 * topmost hit. Handlers may change the scene, so calls to them clear layoutFresh_ and the next
 * reader lays out again. A frame runs InputReady, AfterUpdate, Render or DrawList, then EndFrame,
 * after which element pointers must not be used without a new layout.
 */
#include "platform/ui/UiSystem.h"

#include "platform/input/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiMeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

// The newest living system, which the static queries use; null when there is none.
UiSystem* g_current = nullptr;

// Scale and rotation of `t` about `pivot` (layout pixels), from its local
// scale and the Z part of its local rotation.
Mat3 LocalMatrix(const Transform& t, Vec2 pivot) {
    const Vec3& s = t.localScale();
    const Vec3 x = t.localRotation() * math::kRight;
    // The angle is read from where the rotation sends the x axis, so only its turn within the
    // screen plane counts.
    const float angle = std::atan2(x.y, x.x);
    if ((s.x == 1 && s.y == 1 && angle == 0) || !std::isfinite(s.x) || !std::isfinite(s.y) ||
        !std::isfinite(angle)) {
        return Mat3(1);  // also for broken values: drawn unscaled rather than nowhere
    }
    const float c = std::cos(angle), n = std::sin(angle);
    // Columns: x axis, y axis, translation.
    const Vec2 ax(c * s.x, n * s.x), ay(-n * s.y, c * s.y);
    // Chosen so that the pivot maps to itself: with scale 2 and pivot (100, 50) the offset is
    // (-100, -50), and 2 * 100 - 100 is 100 again.
    const Vec2 offset = pivot - ax * pivot.x - ay * pivot.y;
    return Mat3(Vec3(ax, 0), Vec3(ay, 0), Vec3(offset, 1));
}

// Rectangles that do not overlap give a width or height of zero, never a negative one.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Layout pixels per screen pixel along the element's axes (the smaller one).
float ScreenScale(const Mat3& m) {
    // A column's length is the number of screen pixels one layout pixel covers along that axis.
    // The floor keeps HitTest's division finite for an element scaled to nothing.
    const float sx = glm::length(Vec2(m[0])), sy = glm::length(Vec2(m[1]));
    const float s = std::min(sx, sy);
    return s > 1e-6f ? s : 1e-6f;
}

}  // namespace

// One visited object, rebuilt by each layout. `area` is in layout pixels, before toScreen is
// applied, while `clip` is in screen pixels. `parent` is an index into elements_ and is smaller
// than the element's own, with -1 for a canvas root.
struct UiSystem::Element {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    Graphic* graphic = nullptr;
    Component* handlerComponent = nullptr;
    PointerHandler* handler = nullptr;
    Button* button = nullptr;
    Mat3 toScreen{1};
    UiRect area{};
    float alpha = 1;
    float scale = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    UiRect clip{};
    int parent = -1;
};

// What an element hands down to its children: transform, area, and the group and mask state
// gathered on the way from the canvas.
struct UiSystem::Frame {
    Mat3 toScreen{1};
    UiRect area{};
    UiRect safe{};  // the canvas's safe area, for elements that shrink to fit
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    UiRect clip{};
};

// A finger's state, kept from frame to frame. onUi is settled by the press and stays as it was
// when the finger slides elsewhere. The handler may be gone by a later frame, so each use checks
// Get for null.
struct UiSystem::Pointer {
    int fingerId = 0;
    bool onUi = false;
    bool ended = false;
    Vec2 pressPosition{0};
    Ref<Component> handler;
};

// Systems nest: the new one becomes current and remembers the one before it, which the destructor
// puts back. They therefore need destroying in the reverse order of their creation.
UiSystem::UiSystem() : previous_(g_current) {
    g_current = this;
}

UiSystem::~UiSystem() {
    if (g_current == this) {
        g_current = previous_;
    }
}

UiSystem* UiSystem::Current() {
    return g_current;
}

// A cross-cast between two separate bases of the same object, which only dynamic_cast can do.
PointerHandler* UiSystem::HandlerOf(Component* c) {
    return dynamic_cast<PointerHandler*>(c);
}

// ---- layout ---------------------------------------------------------------

void UiSystem::Layout() {
    elements_.clear();
    // Visit stamps the RectTransforms it reaches with this number, so one that was not reached
    // keeps an older stamp.
    ++RectTransform::latestPass_;
    std::vector<Canvas*> canvases = Canvas::Enabled();
    // Ties in sortOrder go to enableOrder_, so of two equal canvases the one with the higher
    // enableOrder_ ends up on top.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder
                                            : a->enableOrder_ < b->enableOrder_;
    });
    for (Canvas* c : canvases) {
        if (c->isActiveAndEnabled()) {
            LayoutCanvas(c);
        }
    }
    layoutFresh_ = true;
}

// The root frame leaves `safe` empty; Visit fills it from the canvas for the children.
void UiSystem::LayoutCanvas(Canvas* canvas) {
    Frame root;
    root.area = Canvas::ScreenRect();
    Visit(canvas->gameObject(), root, -1, canvas->ScaleFactor(), true);
}

// Places one object, records it, then recurses into its active children. The order matters: an
// element's area and transform have to be final before they are copied into its RectTransform and
// into the frame its children start from.
void UiSystem::Visit(GameObject* object, const Frame& parent, int parentIndex, float scale,
                     bool canvasRoot) {
    Element e;
    e.object = object;
    e.parent = parentIndex;
    e.scale = scale;
    CanvasGroup* group = nullptr;
    const GridLayoutGroup* layout = nullptr;
    bool mask = false;
    for (const auto& owned : object->components()) {
        auto* ui = dynamic_cast<UiBehaviour*>(owned.get());
        if (!ui) {
            continue;
        }
        // The first rect, graphic and handler found are kept even when disabled, since hit testing
        // and drawing check enabled() themselves. For groups and layouts the last enabled one
        // counts, and a single enabled mask is enough.
        switch (ui->uiKind()) {
            case UiKind::Canvas:
                if (!canvasRoot && ui->enabled()) {
                    // Leaves before anything is recorded, so the nested canvas's whole subtree
                    // stays out of this walk and is not listed twice.
                    return;  // a canvas of its own, laid out as a root
                }
                break;
            case UiKind::Rect:
                e.rect = e.rect ? e.rect : static_cast<RectTransform*>(ui);
                break;
            case UiKind::Graphic:
                e.graphic = e.graphic ? e.graphic : static_cast<Graphic*>(ui);
                break;
            case UiKind::Group:
                group = ui->enabled() ? static_cast<CanvasGroup*>(ui) : group;
                break;
            case UiKind::Mask:
                mask = mask || ui->enabled();
                break;
            case UiKind::Layout:
                layout = ui->enabled() ? static_cast<GridLayoutGroup*>(ui) : layout;
                break;
            case UiKind::Button:
            case UiKind::Handler:
                if (!e.handler) {
                    e.handler = ui->pointerHandler();
                    e.handlerComponent = ui;
                    e.button = ui->uiKind() == UiKind::Button ? static_cast<Button*>(ui) : nullptr;
                }
                break;
        }
    }

    PlacedRect placed;
    // Canvas roots and objects without a RectTransform fill the parent's area and turn about its
    // centre.
    placed.rect = parent.area;
    placed.scale = scale;
    placed.pivot = Vec2(0.5f);
    if (!canvasRoot && e.rect) {
        const UiRect bounds = Intersect(parent.area, parent.safe);
        placed = e.rect->Place(parent.area, bounds, scale);
        // Dividing by the scale turns pixels into the grid's own units: 600 pixels at scale 2 are
        // 300 units. The first Place is needed for the width, the second to apply the new height.
        // A scale of zero skips this, as there would be nothing to divide by.
        if (layout && layout->fitHeight && placed.scale > 0) {
            // The height follows the rows, which depend on the width just placed.
            e.rect->sizeDelta.y =
                layout->HeightFor(placed.rect.width / placed.scale, layout->ActiveChildren());
            placed = e.rect->Place(parent.area, bounds, scale);
        }
    }
    if (layout && placed.scale > 0) {
        layout->Arrange(placed.rect.width / placed.scale);
    }
    e.area = placed.rect;
    e.scale = placed.scale;
    if (e.graphic) {
        e.graphic->LaidOut(e.area, e.scale);
    }
    const Vec2 pivot = placed.pivot;
    // The pivot is a fraction of the area: for x 100, width 200 and pivot 0.5 the point lies at
    // 200.
    const Vec2 pivotPoint(e.area.x + e.area.width * pivot.x, e.area.y + e.area.height * pivot.y);
    // The element's own scale and rotation apply first, then those of its ancestors. A canvas root
    // ignores its own transform, so layout pixels and screen pixels agree there.
    e.toScreen =
        canvasRoot ? Mat3(1) : parent.toScreen * LocalMatrix(*object->transform(), pivotPoint);

    Frame here;
    here.toScreen = e.toScreen;
    here.area = e.area;
    here.safe = canvasRoot ? object->GetComponent<Canvas>()->SafeRect() : parent.safe;
    here.alpha = parent.alpha;
    here.interactable = parent.interactable;
    here.blocksRaycasts = parent.blocksRaycasts;
    here.clipped = parent.clipped;
    here.clip = parent.clip;
    // A group acts on its own element as well as on those below it. Alphas multiply, so 0.5 inside
    // 0.5 gives 0.25, and the two flags can only be switched off on the way down.
    // ignoreParentGroups starts afresh instead. An alpha that is not finite counts as opaque.
    if (group) {
        const float a = std::isfinite(group->alpha) ? std::clamp(group->alpha, 0.0f, 1.0f) : 1.0f;
        if (group->ignoreParentGroups) {
            here.alpha = a;
            here.interactable = group->interactable;
            here.blocksRaycasts = group->blocksRaycasts;
        } else {
            here.alpha *= a;
            here.interactable = here.interactable && group->interactable;
            here.blocksRaycasts = here.blocksRaycasts && group->blocksRaycasts;
        }
    }
    e.alpha = here.alpha;
    e.interactable = here.interactable;
    e.blocksRaycasts = here.blocksRaycasts;
    // The element takes its parent's clip, not its own mask's: a mask cuts its children and leaves
    // its own graphic whole.
    e.clipped = parent.clipped;
    e.clip = parent.clip;
    if (mask) {
        // A clip is an upright screen rectangle, so a rotated mask clips to its bounds. Nested
        // masks can only narrow it: 0..100 inside 50..150 leaves 50..100.
        const UiRect bounds = TransformBounds(e.toScreen, e.area);
        here.clip = parent.clipped ? Intersect(parent.clip, bounds) : bounds;
        here.clipped = true;
    }
    // Publishes the result for code that reads the RectTransform between layouts.
    if (e.rect && !canvasRoot) {
        RectTransform& rt = *e.rect;
        rt.rect_ = e.area;
        rt.toScreen_ = e.toScreen;
        rt.parentToScreen_ = parent.toScreen;
        rt.anchorReference_ = placed.anchorReference;
        rt.scale_ = placed.scale;
        rt.usedLandscape_ = placed.landscape;
        rt.usedPivot_ = placed.pivot;
        rt.laidOut_ = true;
        rt.pass_ = RectTransform::latestPass_;
    }

    // Children refer to this element by index because the recursion grows elements_, which may
    // move its storage.
    const int index = static_cast<int>(elements_.size());
    elements_.push_back(e);

    Frame childFrame = here;
    const UiRect safeArea = canvasRoot ? here.safe : here.area;
    for (Transform* child : object->transform()->children()) {
        GameObject* o = child->gameObject();
        if (!o->activeSelf()) {
            continue;
        }
        // Set anew for each child, since the one before may have taken the full area. The safe
        // area applies to direct children of the canvas; deeper elements just follow their
        // parent's area.
        childFrame.area = safeArea;
        if (canvasRoot) {
            const auto* crt = o->GetComponent<RectTransform>();
            if (crt && crt->ignoreSafeArea) {
                childFrame.area = here.area;
            }
        }
        Visit(o, childFrame, index, placed.scale, false);
    }
}

// Lets several readers in a frame share one layout until something marks it stale.
void UiSystem::EnsureLayout() {
    if (!layoutFresh_) {
        Layout();
    }
}

// ---- hit testing ----------------------------------------------------------

int UiSystem::HitTest(Vec2 screen) const {
    const float pxPerDp = Screen::Dpi() / 160.0f;
    // Backwards, so the topmost element wins. Alpha plays no part: a fully faded element still
    // takes touches unless blocksRaycasts is off.
    for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
        const Element& e = elements_[static_cast<size_t>(i)];
        if (!e.blocksRaycasts) {
            continue;
        }
        // The clip is tested with the screen point; the areas below need the point taken back
        // through the element's transform.
        if (e.clipped && !Contains(e.clip, screen)) {
            continue;
        }
        // A graphic can stop the search without any handler, which is how a plain panel shields
        // what lies beneath it.
        const bool graphicTakes = e.graphic && e.graphic->enabled() && e.graphic->raycastTarget;
        const bool handlerTakes =
            e.handler && e.handlerComponent->enabled() && e.handler->Catches();
        if (!graphicTakes && !handlerTakes) {
            continue;
        }
        const Vec2 local(glm::inverse(e.toScreen) * Vec3(screen, 1.0f));
        if (graphicTakes && Contains(e.area, local)) {
            return i;
        }
        if (handlerTakes) {
            // Layout pixels per dp: at 320 dpi a dp is 2 screen pixels, so an element drawn at
            // half size needs 2 / 0.5 = 4.
            const float perDp = pxPerDp / ScreenScale(e.toScreen);
            if (Contains(e.handler->HitArea(e.area, perDp), local)) {
                return i;
            }
        }
    }
    return -1;
}

// Climbs from the hit element to the nearest enabled handler. There are three outcomes: an index
// with onUi true; -1 with onUi true, where the interface swallows the touch but nobody handles it;
// and -1 with onUi false, for a miss or a handler that lets the finger through. `interactable` is
// left to the caller, so a locked button still blocks the touch.
int UiSystem::ResolvePress(Vec2 screen, int fingerId, bool& onUi) const {
    onUi = false;
    const int hit = HitTest(screen);
    if (hit < 0) {
        return -1;
    }
    onUi = true;
    for (int i = hit; i >= 0; i = elements_[static_cast<size_t>(i)].parent) {
        const Element& e = elements_[static_cast<size_t>(i)];
        if (e.handler && e.handlerComponent->enabled()) {
            if (e.handler->PassesThrough(fingerId)) {
                onUi = false;
                return -1;
            }
            return i;
        }
    }
    return -1;
}

int UiSystem::HandlerAt(Vec2 screen, int fingerId) const {
    bool onUi = false;
    return ResolvePress(screen, fingerId, onUi);
}

size_t UiSystem::elementCount() const {
    return elements_.size();
}

GameObject* UiSystem::Raycast(Vec2 screen) {
    EnsureLayout();
    const int i = HitTest(screen);
    return i >= 0 ? elements_[static_cast<size_t>(i)].object : nullptr;
}

// ---- touches --------------------------------------------------------------

void UiSystem::InputReady() {
    // Always a full layout, so touches meet the scene as it is now. Buttons come last to see the
    // presses and releases of this same frame.
    Layout();
    ProcessTouches();
    ProcessWheel();
    UpdateButtons();
}

// Starts at `index` itself and climbs past handlers that are disabled, not interactable or not
// interested. An index of -1 gives -1.
int UiSystem::AncestorHandler(int index, bool (*wants)(const PointerHandler&)) const {
    for (int i = index; i >= 0; i = elements_[static_cast<size_t>(i)].parent) {
        const Element& e = elements_[static_cast<size_t>(i)];
        if (e.handler && e.handlerComponent->enabled() && e.interactable && wants(*e.handler)) {
            return i;
        }
    }
    return -1;
}

// Lets a drag that began on a handler without drag support, such as a button in a scrolling list,
// pass to an ancestor that takes drags. The threshold is in dp, so at 320 dpi it is twice as many
// pixels as at 160.
void UiSystem::HandOverDrag(Pointer& p, const Touch& t) {
    Component* c = p.handler.Get();
    PointerHandler* h = c ? HandlerOf(c) : nullptr;
    const float threshold = kDragThresholdDp * Screen::Dpi() / 160.0f;
    if (!h || h->TakesDrags() || glm::length(t.position - p.pressPosition) <= threshold) {
        return;
    }
    EnsureLayout();
    int own = -1;
    // Looked up by component, because indices from the frame of the press mean nothing in the
    // current list.
    for (size_t i = 0; i < elements_.size() && own < 0; ++i) {
        own = elements_[i].handlerComponent == c ? static_cast<int>(i) : -1;
    }
    if (own < 0) {
        return;
    }
    const int parent = elements_[static_cast<size_t>(own)].parent;
    const int to = AncestorHandler(parent, [](const PointerHandler& x) { return x.TakesDrags(); });
    if (to < 0) {
        return;
    }
    // The old handler is cancelled first, so the finger has one owner at a time and the release
    // brings no click. The new one is pressed at the original position, so the distance already
    // travelled counts in the move that follows.
    h->OnPointerCancel({t.fingerId, t.position, p.pressPosition, false});
    const Element& e = elements_[static_cast<size_t>(to)];
    p.handler = e.handlerComponent;
    e.handler->OnPointerDown({t.fingerId, p.pressPosition, p.pressPosition, true});
    layoutFresh_ = false;
}

void UiSystem::ProcessWheel() {
    const Vec2 notches = Input::MouseScrollDelta();
    if (notches == Vec2(0)) {
        return;
    }
    EnsureLayout();
    const int hit = HitTest(Input::MousePosition());
    if (hit < 0) {
        return;
    }
    // The wheel goes to the nearest ancestor that scrolls, so it works with the mouse over a
    // button inside a list.
    const int to = AncestorHandler(hit, [](const PointerHandler& x) { return x.TakesScroll(); });
    if (to >= 0) {
        elements_[static_cast<size_t>(to)].handler->OnScroll(notches);
        layoutFresh_ = false;
    }
}

void UiSystem::Press(Pointer& p, const Touch& t) {
    EnsureLayout();
    p.ended = false;
    p.pressPosition = t.position;
    p.handler = nullptr;
    // Sets p.onUi even when the press is then refused, which keeps a touch on a locked button away
    // from the world.
    const int i = ResolvePress(t.position, t.fingerId, p.onUi);
    if (i < 0) {
        return;
    }
    const Element& e = elements_[static_cast<size_t>(i)];
    if (!e.interactable || !e.handler->AcceptsPointer()) {
        return;
    }
    p.handler = e.handlerComponent;
    e.handler->OnPointerDown({t.fingerId, t.position, t.position, true});
    layoutFresh_ = false;  // the handler may have moved or shown things
}

void UiSystem::Release(Pointer& p, const Touch& t, bool cancelled) {
    Component* c = p.handler.Get();
    // Cleared before any callback runs, so the pointer no longer owns a handler whatever the
    // callback does.
    p.handler = nullptr;
    if (!c) {
        return;
    }
    PointerHandler* h = HandlerOf(c);
    PointerEvent ev{t.fingerId, t.position, p.pressPosition, false};
    if (cancelled || !c->isActiveAndEnabled()) {
        h->OnPointerCancel(ev);
        return;
    }
    EnsureLayout();
    const int at = HandlerAt(t.position, t.fingerId);
    // True only if the finger comes up over the component that took the press; sliding off first
    // gives false.
    ev.inside = at >= 0 && elements_[static_cast<size_t>(at)].handlerComponent == c;
    h->OnPointerUp(ev);
    layoutFresh_ = false;  // a click may show, hide or move anything
}

// Matches this frame's touches to the remembered pointers and sends each handler its down, move,
// up or cancel. Fingers no longer reported are forgotten first.
void UiSystem::ProcessTouches() {
    const std::vector<Touch>& touches = Input::Touches();
    std::erase_if(pointers_, [&](const Pointer& p) {
        return std::none_of(touches.begin(), touches.end(),
                            [&](const Touch& t) { return t.fingerId == p.fingerId; });
    });
    for (const Touch& t : touches) {
        auto it = std::find_if(pointers_.begin(), pointers_.end(),
                               [&](const Pointer& p) { return p.fingerId == t.fingerId; });
        // A finger counts as newly pressed when it is unknown, had already ended or reports Began,
        // so a reused id does not inherit the old handler.
        const bool fresh = it == pointers_.end() || it->ended || t.phase == TouchPhase::Began;
        if (it == pointers_.end()) {
            pointers_.emplace_back();
            pointers_.back().fingerId = t.fingerId;
            // emplace_back may have moved the storage, so the iterator is taken again.
            it = pointers_.end() - 1;
        }
        Pointer& p = *it;
        if (fresh) {
            if (t.phase == TouchPhase::Canceled) {
                p.ended = true;
                p.onUi = false;
                continue;
            }
            // A press and its release may arrive in one frame: press, then release below.
            Press(p, t);
        } else if (t.phase == TouchPhase::Moved) {
            // Comes before the handler is read, so the move below already reaches the new owner.
            HandOverDrag(p, t);
            if (Component* c = p.handler.Get()) {
                if (!c->isActiveAndEnabled()) {
                    Release(p, t, true);  // the finger stays down, owned by nothing
                    continue;
                }
                EnsureLayout();
                const int at = HandlerAt(t.position, t.fingerId);
                const bool inside =
                    at >= 0 && elements_[static_cast<size_t>(at)].handlerComponent == c;
                HandlerOf(c)->OnPointerMove({t.fingerId, t.position, p.pressPosition, inside});
            }
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            Release(p, t, t.phase == TouchPhase::Canceled);
            p.ended = true;
        }
    }
    // Built after the loop, once onUi is settled for each finger. Ended pointers are still in the
    // list, so the last report of a touch that began on the interface is held back too.
    worldTouches_.clear();
    for (const Touch& t : touches) {
        if (!TouchOnUi(t.fingerId)) {
            worldTouches_.push_back(t);
        }
    }
}

void UiSystem::UpdateButtons() {
    EnsureLayout();
    // Unscaled time keeps button transitions running when game time is slowed or stopped.
    const float dt = Time::UnscaledDeltaTime();
    for (const Element& e : elements_) {
        if (e.button && e.button->isActiveAndEnabled()) {
            e.button->UpdateState(e.interactable, dt);
        }
    }
}

// Answers from where the finger was pressed, while IsPointerOverUi tests where it is now.
bool UiSystem::TouchOnUi(int fingerId) {
    const UiSystem* ui = Current();
    if (!ui) {
        return false;
    }
    for (const Pointer& p : ui->pointers_) {
        if (p.fingerId == fingerId) {
            return p.onUi;
        }
    }
    return false;
}

bool UiSystem::IsPointerOverUi(int fingerId) {
    UiSystem* ui = Current();
    if (!ui) {
        return false;
    }
    Vec2 position = Input::MousePosition();
    // A negative id asks about the mouse; an id that is not among the current touches is over
    // nothing.
    if (fingerId >= 0) {
        const auto& touches = Input::Touches();
        auto it = std::find_if(touches.begin(), touches.end(),
                               [&](const Touch& t) { return t.fingerId == fingerId; });
        if (it == touches.end()) {
            return false;
        }
        position = it->position;
    }
    ui->EnsureLayout();
    bool onUi = false;
    (void)ui->ResolvePress(position, fingerId, onUi);
    return onUi;
}

// Without an interface nothing can claim a touch, so all of them belong to the world.
const std::vector<Touch>& UiSystem::WorldTouches() {
    const UiSystem* ui = Current();
    return ui ? ui->worldTouches_ : Input::Touches();
}

// ---- drawing --------------------------------------------------------------

void UiSystem::AfterUpdate() {
    builtFrame_ = -1;  // a list asked for during Update is out of date by now
}

void UiSystem::Render(float) {
    // A renderer that ran first may already have asked for this frame's list.
    if (builtFrame_ == Time::FrameCount()) {
        return;
    }
    // Laid out also when nothing draws: game code reads the rects until
    // the next frame's input.
    Layout();
    // With drawing off, builtFrame_ is left alone, so DrawList can still build a list on request.
    if (drawing_) {
        BuildDrawList();
    }
}

void UiSystem::EndFrame() {
    // Objects may be destroyed after this; the next use lays out again.
    layoutFresh_ = false;
}

const UiDrawList& UiSystem::DrawList() {
    // Builds at most once a frame unless AfterUpdate resets the number; later calls return the
    // same list.
    if (builtFrame_ != Time::FrameCount()) {
        Layout();
        BuildDrawList();
    }
    return drawList_;
}

void UiSystem::BuildDrawList() {
    EnsureLayout();
    drawList_.Clear();
    UiMeshBuilder mesh(drawList_);
    UiDrawContext ctx;
    ctx.grayscale = &grayscale_;
    // The order of elements_ is the draw order, so later elements cover earlier ones.
    for (const Element& e : elements_) {
        if (!e.graphic || !e.graphic->enabled() || e.alpha <= 0) {
            continue;
        }
        if (e.clipped) {
            const UiRect visible = Intersect(e.clip, TransformBounds(e.toScreen, e.area));
            // This also keeps an empty clip from reaching the builder, where zero width would mean
            // no clipping and the element would show in full.
            if (visible.width <= 0 || visible.height <= 0) {
                continue;  // masked away entirely (rows of a long list)
            }
        }
        mesh.SetTransform(e.toScreen);
        mesh.SetAlpha(e.alpha);
        mesh.SetClip(e.clipped ? e.clip : UiRect{});
        ctx.scale = e.scale;
        e.graphic->Populate(mesh, e.area, ctx);
    }
    builtFrame_ = Time::FrameCount();
}

}  // namespace rv
