// A developer's scene for trying the story parts by hand; nothing in the
// game opens it. Menus push the opening and the two endings (replays) over
// it, which pop back to it when they end, and add or clear test chat
// messages; a fire and a mould effect burn on it.
// A plain layer: no header, footer or save data of its own.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/ui/scroll_view.h"

namespace Test {

class TestScene : public engine::Layer {
public:
    static engine::Ref<engine::Scene> createScene();

    TestScene() = default;
    const char* getClassName() const override { return "TestScene"; }
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    // Every menu item's callback, by the item's tag: 10 opening, 20 normal
    // ending, 30 true ending, 1 one more test message (six at most),
    // 2 clear the messages.
    void __testMenu(engine::RefCounted* item);

    // The six test messages: text and side (true: left).
    static const char* messageText(int n);
    static bool messageLeft(int n);

    int lineCount = 0;
    engine::Weak<engine::ui::ScrollView> testScroll;
    float testOffset = 0;

private:
    void layOutMessages();
};

}  // namespace Test
