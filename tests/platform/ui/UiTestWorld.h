// A scene, frame loop and interface service for interface tests,
// with helpers to build elements and to touch the screen.
#pragma once

#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

namespace rv::testing {

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        Input::Reset();
        Screen::Set(1080, 1920, 160);
        Screen::SetSafeArea({});
        loop.AddService(&ui);
        canvasObject = scene.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    ~UiTest() override {
        Input::Reset();
        Screen::Set(540, 960, 160);
        Screen::SetSafeArea({});
    }

    // An element under `parent` (the canvas by default) with anchors at one
    // point, sized and placed in canvas units.
    GameObject* Element(const char* name, Vec2 anchor, Vec2 size, Vec2 position = Vec2(0),
                        GameObject* parent = nullptr) {
        GameObject* o = scene.CreateObject(name, (parent ? parent : canvasObject)->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        return o;
    }

    // A plain-coloured button with a click counter.
    Button* MakeButton(const char* name, Vec2 anchor, Vec2 size, int* clicks,
                       GameObject* parent = nullptr) {
        GameObject* o = Element(name, anchor, size, Vec2(0), parent);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        if (clicks) {
            b->AddListener([clicks] { ++*clicks; });
        }
        return b;
    }

    void Frame() { loop.RunFrame(1.0f / 60.0f); }
    void Touch(TouchPhase phase, Vec2 p, int finger = 0) {
        Input::QueueTouch(finger, phase, p);
        Frame();
    }
    void Tap(Vec2 p, int finger = 0) {
        Touch(TouchPhase::Began, p, finger);
        Touch(TouchPhase::Ended, p, finger);
    }

    Scene scene;
    FrameLoop loop{scene};
    UiSystem ui;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

inline void ExpectRect(const UiRect& r, float x, float y, float w, float h, float tol = 0.01f) {
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

}  // namespace rv::testing
