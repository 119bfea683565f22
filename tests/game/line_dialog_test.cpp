// The sticker promotion pop-up on the bundled timeline file: both controls
// close it, only the action opens the store page, and touches never reach
// the screen below.
#include <string>

#include "Common/LineDialog.h"
#include "Common/LineDialogCreator.h"
#include "Common/LineModalLayer.h"
#include "Core/Sounds.h"
#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "popup_fixture.h"

namespace {

// The tests hold the dialog through a weak handle, so the handle turning false after a tap shows
// that the dialog was released, not merely hidden.
class LineDialogTest : public PopupFixture {
protected:
    // What the home screen's square button does.
    engine::Weak<LineDialog> open() {
        Sounds::playSE(21);
        // This strong reference keeps the new layer alive until show() has put it in the scene.
        // After the return, the scene is what keeps it alive.
        engine::Ref<LineDialog> dialog = LineDialogCreator::createLayer();
        EXPECT_TRUE(dialog);
        if (!dialog) return nullptr;
        dialog->show();
        return dialog.get();
    }
    // A null dialog, an unknown name or a node of another type gives a null reference, which the
    // caller can assert on. The strong reference also lets a test look at a button after its
    // dialog has gone.
    static engine::Ref<engine::ui::Button> control(LineDialog* dialog, const std::string& name) {
        return engine::Ref<engine::ui::Button>(
            dialog ? dynamic_cast<engine::ui::Button*>(dialog->findByName(name)) : nullptr);
    }
    // The page request is observed through its log line, so the count works without a Java side to
    // receive the call.
    static int pagesOpened(const engine::LogCapture& log) { return countLines(log, ".showOpenUrl("); }
};

TEST_F(LineDialogTest, BundledFileBindsTheDialogAndItShowsAtOnce) {
    engine::Weak<LineDialog> dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getParent(), scene.get());
    EXPECT_EQ(effectCount(21), 1);
    ASSERT_TRUE(dialog->dialogBase);
    EXPECT_TRUE(control(dialog.get(), "btnShowLine"));
    EXPECT_TRUE(control(dialog.get(), "btnClose"));
    engine::Sprite* base = dialog->dialogBase.get();
    EXPECT_EQ(base->getOpacity(), 255);
    EXPECT_FLOAT_EQ(base->getScale(), 1.0f);
    EXPECT_TRUE(base->isCascadeOpacityEnabled());
    // A fade on the base reaches a nested node only if the nodes on the way down cascade opacity,
    // so two levels below the base are checked.
    for (const auto& child : base->getChildren()) {
        EXPECT_TRUE(child->isCascadeOpacityEnabled()) << child->getName();
        for (const auto& grandchild : child->getChildren())
            EXPECT_TRUE(grandchild->isCascadeOpacityEnabled()) << grandchild->getName();
    }
    // Searching backwards from position 0 is a prefix test: the result is 0 when the address
    // begins with the scheme and npos otherwise.
    EXPECT_EQ(LineDialog::stickerUrl().rfind("https://", 0), 0u);
}

TEST_F(LineDialogTest, BothControlsCloseOnlyTheActionOpensThePage) {
    {
        SCOPED_TRACE("action");
        engine::Weak<LineDialog> dialog = open();
        engine::Ref<engine::ui::Button> action = control(dialog.get(), "btnShowLine");
        ASSERT_TRUE(action);
        // Opening the dialog has already played effect 21. Clearing here leaves just the tap's own
        // sounds to count.
        clearSounds();
        engine::LogCapture log;
        tap(action);
        EXPECT_FALSE(dialog);  // closed, even without a Java side
        EXPECT_EQ(pagesOpened(log), 1);
        EXPECT_EQ(effectCount(22), 1);
        EXPECT_FALSE(action->isEnabled());
        EXPECT_EQ(action->getColor(), engine::Color3B(140, 140, 140));
        tap(action);  // no longer in the scene
        EXPECT_EQ(pagesOpened(log), 1);
    }
    {
        SCOPED_TRACE("close");
        engine::Weak<LineDialog> dialog = open();
        clearSounds();
        engine::LogCapture log;
        tap(control(dialog.get(), "btnClose"));
        EXPECT_FALSE(dialog);
        EXPECT_EQ(pagesOpened(log), 0);
        EXPECT_EQ(effectCount(22), 1);
    }
    {
        SCOPED_TRACE("no address in the settings");
        // An empty dictionary in the overlay takes the address away. The dialog must still close,
        // but without a page request.
        std::ofstream(dir_ / "overlay" / "settings.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n";
        engine::Weak<LineDialog> dialog = open();
        engine::LogCapture log;
        tap(control(dialog.get(), "btnShowLine"));
        EXPECT_FALSE(dialog);
        EXPECT_EQ(pagesOpened(log), 0);
    }
}

TEST_F(LineDialogTest, TouchesNeverReachTheScreenBelow) {
    engine::Weak<LineDialog> dialog = open();
    // Near one corner, the centre and near the opposite corner of the 640 x 1136 button below.
    for (const engine::Vec2& p : {engine::Vec2(20, 20), engine::Vec2(320, 568), engine::Vec2(620, 1100)})
        tapAt(p);
    EXPECT_EQ(belowTaps, 0);
    EXPECT_TRUE(dialog);
    tap(control(dialog.get(), "btnClose"));
    EXPECT_FALSE(dialog);
    // The same point now gets through, so the zero count above came from the dialog and not from a
    // dead button.
    tapAt(engine::Vec2(20, 20));
    EXPECT_EQ(belowTaps, 1);
}

TEST_F(LineDialogTest, TheBareModalLayerClaimsNoTouch) {
    engine::Ref<LineModalLayer> layer = engine::createNode<LineModalLayer>();
    ASSERT_TRUE(layer);
    // Refusing the touch lets it travel on, which is why the tap below is counted even while the
    // layer is shown.
    EXPECT_FALSE(layer->onTouchBegan(nullptr, nullptr));
    layer->show();
    tapAt(engine::Vec2(20, 20));
    EXPECT_EQ(belowTaps, 1);
    layer->hide();
}

}  // namespace
