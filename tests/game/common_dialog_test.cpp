// The open dialog: fades, the message dialog, the celebration, the shake
// and the pay-with-points confirmation.
#include <map>
#include <string>
#include <vector>

#include "common_fixture.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/ui/image_view.h"
#include "engine/ui/layout.h"

namespace {

// The kind passed to a confirmation is also the name of the notification that a Yes posts.
// Observing all six lets a test notice a post under the wrong name.
const char* const kKinds[] = {"classEvolution", "productionEvolution", "getItem",
                              "getBoost",       "defenseHeart",        "useCharges"};

// The tests put a hand-built detail dialog on a running shop layer, open a confirmation over it
// and answer by tapping. Stepped time then carries the fades, and the observers count what is
// posted at their end. The layer's handles, its pending purchase and dialogBusy are the state the
// steps share, so most tests check them before and after a fade.
class DialogTest : public CommonFixture {
protected:
    void SetUp() override {
        CommonFixture::SetUp();
        layer_ = runScene(Common::scene_id::shop);
        for (const char* kind : kKinds)
            center()->addObserver(
                this, [this, kind](engine::RefCounted*) { ++posts_[kind]; }, kind);
    }
    void TearDown() override {
        center()->removeAllObservers(this);
        CommonFixture::TearDown();
    }

    // A detail dialog as the scenes build one: a panel with an action and a
    // points button, a price, a picture, a placeholder and a heading plate.
    engine::ui::Widget* openDetailDialog() {
        engine::Ref<engine::ui::Layout> root = engine::ui::Layout::create();
        root->setContentSize(engine::Size(640, 1136));
        root->setName("detailDialog");
        Common::positionFillDefference(root);
        engine::Ref<engine::ui::ImageView> panel = engine::ui::ImageView::create();
        // The panel has to keep the size set next instead of taking one from its picture.
        panel->ignoreContentAdaptWithSize(false);
        panel->setContentSize(engine::Size(560, 600));
        panel->setPosition(engine::Vec2(320, 568));
        panel->setName("imgDialog");
        root->addChild(panel);
        // Returns a plain pointer although the local reference ends here: the panel owns the
        // button once it is added, so the pointer stays valid while the panel does.
        auto button = [&](const char* name, float x, float y) {
            engine::Ref<engine::ui::Button> b = engine::ui::Button::create();
            b->setContentSize(engine::Size(120, 60));
            b->setPosition(engine::Vec2(x, y));
            b->setName(name);
            panel->addChild(b);
            return b.get();
        };
        // The layer acts on these handles, not on the names, so they have to point to the new
        // buttons. The positions keep the three apart, so that a tap reaches only the one meant.
        layer_->btnAction = button("btnAction", 100, 560);
        layer_->btnHeart = button("btnHeart", 460, 560);
        layer_->btnClose = button("btnClose", 530, 20);
        engine::Ref<engine::Label> price = engine::Label::createWithTTF("100", "font.ttf", 20);
        panel->addChild(price, 1, Common::node_tag::dialog_price);
        engine::Ref<engine::Sprite> picture = engine::Sprite::create();
        // Starts hidden, so that the celebration test can see that the picture is made visible.
        picture->setVisible(false);
        panel->addChild(picture, 1, Common::node_tag::dialog_picture);
        engine::Ref<engine::Sprite> placeholder = engine::Sprite::create();
        panel->addChild(placeholder, 1, Common::node_tag::no_chara);
        engine::Ref<engine::ui::ImageView> plate = engine::ui::ImageView::create();
        plate->ignoreContentAdaptWithSize(false);
        plate->setContentSize(engine::Size(400, 60));
        plate->setPosition(engine::Vec2(280, 500));
        panel->addChild(plate);
        engine::Ref<engine::Label> oldHeading = engine::Label::createWithTTF("Lv1", "font.ttf", 20);
        // The tag marks the heading that the celebration has to take away when the new one comes
        // in.
        plate->addChild(oldHeading, 1, Common::node_tag::dialog_text);

        // Several tests open dialogs in a row. The old one goes first, because two children with
        // the same tag would make the lookups by tag ambiguous.
        layer_->removeChildByTag(Common::node_tag::dialog);
        layer_->addChild(root, Common::z_order::dialog, Common::node_tag::dialog);
        // Handles left on the previous dialog would read empty, so they are set to the new nodes
        // before showDialog runs.
        layer_->dialog = root;
        layer_->imgDialog = panel;
        layer_->imgLabel = plate;
        layer_->showDialog();
        return root;
    }

    engine::Node* confirmation() const { return layer_->getChildByTag(Common::node_tag::confirm_dialog); }
    engine::ui::Button* confirmButton(const char* name) const {
        engine::Node* root = confirmation();
        // Null once the confirmation is gone, and also when the name belongs to something other
        // than a button.
        return root ? dynamic_cast<engine::ui::Button*>(root->findByName(name)) : nullptr;
    }
    // Asking for a kind that was not posted adds an entry of 0, which leaves the sum in allPosts
    // unchanged.
    int posts(const std::string& kind) { return posts_[kind]; }
    int allPosts() {
        int n = 0;
        for (const auto& p : posts_) n += p.second;
        return n;
    }
    void confirm(const std::string& kind) {
        // The purchase is set before the confirmation opens, because a Yes counts only for the
        // purchase that was asked about.
        layer_->pendingPrice = 30;
        layer_->pendingItem = 2;
        layer_->createConfirmDialog("ハートを使って購入しますか？", kind);
        stepMicros(100000);  // faded in
    }

    // A plain pointer into the running scene: it is valid only while the shop scene from SetUp
    // stays in place.
    TestLayer* layer_ = nullptr;
    std::map<std::string, int> posts_;
};

// ---- the message dialog ----

TEST_F(DialogTest, MessageDialogShowsTextAndCloseOnly) {
    layer_->createNormalDialog("結果です");
    engine::Node* root = layer_->getChildByTag(Common::node_tag::dialog);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, layer_->dialog.get());
    EXPECT_EQ(root->getLocalZOrder(), 15);
    // The dialog is there at once but transparent, and reaches full opacity after 0.1 s.
    EXPECT_EQ(root->getOpacity(), 0);
    stepMicros(100000);
    EXPECT_EQ(root->getOpacity(), 255);
    ASSERT_TRUE(layer_->btnYes);
    ASSERT_TRUE(layer_->btnNo);
    ASSERT_TRUE(layer_->btnClose);
    EXPECT_FALSE(layer_->btnYes->isVisible());
    EXPECT_FALSE(layer_->btnNo->isVisible());
    EXPECT_TRUE(layer_->btnClose->isVisible());
    auto* label = dynamic_cast<engine::Label*>(layer_->imgDialog->findByName("messageLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "結果です");
    EXPECT_EQ(label->getColor(), engine::Color3B::BLACK);
    EXPECT_EQ(label->getLineHeight(), 52.f);
    const engine::Size panel = layer_->imgDialog->getContentSize();
    EXPECT_EQ(label->getPosition(), engine::Vec2(panel.width / 2, panel.height / 2 + 20));
    // Leaves a margin of 50 on each side, so that long texts wrap inside the panel.
    EXPECT_EQ(label->getWidth(), panel.width - 100);

    layer_->dialogBusy = true;
    tap(layer_->btnClose.get());
    EXPECT_EQ(effectCount(22), 1);
    // Disabled at the tap and not at the end of the fade, so a second tap cannot start another
    // close.
    EXPECT_FALSE(layer_->btnClose->isEnabled());
    stepMicros(100000);
    EXPECT_EQ(layer_->getChildByTag(Common::node_tag::dialog), nullptr);
    // The handles read empty once the dialog is gone; busy is left alone.
    EXPECT_FALSE(layer_->dialog);
    EXPECT_FALSE(layer_->btnClose);
    EXPECT_TRUE(layer_->dialogBusy);
}

// Closing without a text resets the item within the call itself, before the fade is over. Closing
// with a text keeps it, because a message dialog takes the place of the old one.
TEST_F(DialogTest, HidingResetsTheProliferationItemHidingWithTextDoesNot) {
    openDetailDialog();
    layer_->chargesDialogItem = 3;
    layer_->hideDialog("使いました");
    EXPECT_EQ(layer_->chargesDialogItem, 3);
    engine::Node* old = layer_->getChildByTag(Common::node_tag::dialog);
    ASSERT_NE(old, nullptr);
    // The old dialog holds the tag until its fade ends, and only then does the message dialog
    // replace it.
    EXPECT_EQ(old->getName(), "detailDialog");
    stepMicros(100000);
    engine::Node* message = layer_->getChildByTag(Common::node_tag::dialog);
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->getName(), "detailDialog");
    // Shows that the two dialogs do not stand side by side after the change.
    EXPECT_EQ(layer_->getChildrenCount(), 3u);  // header, banner, the one dialog
    EXPECT_EQ(layer_->chargesDialogItem, 3);

    layer_->hideDialog();
    EXPECT_EQ(layer_->chargesDialogItem, 0);
    // Half of the 0.1 s fade.
    stepMicros(50000);
    EXPECT_NE(layer_->getChildByTag(Common::node_tag::dialog), nullptr);  // still fading
    stepMicros(50000);
    EXPECT_EQ(layer_->getChildByTag(Common::node_tag::dialog), nullptr);
}

// ---- the confirmation ----

TEST_F(DialogTest, YesDisablesTheDetailButtonsByKind) {
    // Expected state of the detail dialog's own buttons after a Yes. They change together with the
    // post, not at the tap: the check in between still finds btnAction enabled.
    struct Case {
        const char* kind;
        bool actionEnabled, heartEnabled;
    };
    const Case cases[] = {
        {"classEvolution", false, false}, {"productionEvolution", true, false}, {"getItem", false, false},
        {"getBoost", true, true},         {"defenseHeart", true, true},         {"useCharges", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The counts outlast a pass of the loop, so each case has to start from none.
        posts_.clear();
        // Builds new, enabled buttons; those disabled by the previous kind would falsify the next
        // case.
        openDetailDialog();
        confirm(c.kind);
        engine::Node* root = confirmation();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getLocalZOrder(), 16);
        EXPECT_FALSE(confirmButton("btnClose")->isVisible());
        tap(confirmButton("btnYes"));
        EXPECT_EQ(effectCount(22), 1);
        clearSounds();
        EXPECT_EQ(allPosts(), 0);  // never at the tap
        EXPECT_TRUE(layer_->btnAction->isEnabled());
        // 99 ms and then 2 ms more enclose the end of the 0.1 s fade: nothing may be posted before
        // it, and the post has to be there just after.
        stepMicros(99000);
        EXPECT_EQ(allPosts(), 0);
        stepMicros(2000);
        EXPECT_EQ(posts(c.kind), 1);
        EXPECT_EQ(allPosts(), 1);
        EXPECT_EQ(confirmation(), nullptr);
        EXPECT_EQ(layer_->btnAction->isEnabled(), c.actionEnabled);
        EXPECT_EQ(layer_->btnHeart->isEnabled(), c.heartEnabled);
        // The pending purchase is left for the observer.
        EXPECT_EQ(layer_->pendingPrice, 30);
        // Another half second shows that the post is not repeated.
        run(0.5);
        EXPECT_EQ(allPosts(), 1);
    }
}

TEST_F(DialogTest, NoPostsNothingAndTheConfirmationCanOpenAgain) {
    openDetailDialog();
    confirm("getBoost");
    tap(confirmButton("btnNo"));
    EXPECT_EQ(effectCount(22), 1);
    // The other answer cannot be given during the fade.
    engine::ui::Button* yes = confirmButton("btnYes");
    ASSERT_NE(yes, nullptr);
    EXPECT_FALSE(yes->isEnabled());
    // Were this tap accepted, the half second below would bring a getBoost post.
    tap(yes);
    stepMicros(100000);
    EXPECT_EQ(confirmation(), nullptr);
    run(0.5);
    EXPECT_EQ(allPosts(), 0);
    EXPECT_TRUE(layer_->btnAction->isEnabled());
    EXPECT_TRUE(layer_->btnHeart->isEnabled());
    // A No changes neither the price nor the item, so the same offer can be confirmed again.
    EXPECT_EQ(layer_->pendingPrice, 30);
    EXPECT_EQ(layer_->pendingItem, 2);

    confirm("getBoost");
    tap(confirmButton("btnYes"));
    run(0.2);
    EXPECT_EQ(posts("getBoost"), 1);
}

TEST_F(DialogTest, TheConfirmationSwallowsTouchesBeneathIt) {
    openDetailDialog();
    int heartTaps = 0;
    layer_->btnHeart->addTouchEventListener([&](engine::RefCounted*, engine::ui::Widget::TouchEventType t) {
        if (t == engine::ui::Widget::TouchEventType::ENDED) ++heartTaps;
    });
    // This first tap is the control: it proves that the button can be reached, so the silence
    // afterwards is due to the confirmation.
    tap(layer_->btnHeart.get());
    ASSERT_EQ(heartTaps, 1);
    confirm("getItem");
    tap(layer_->btnHeart.get());
    tap(layer_->btnAction.get());
    EXPECT_EQ(heartTaps, 1);
}

TEST_F(DialogTest, AConfirmationNeverOutlivesItsDialog) {
    // Closed while the confirmation is open.
    openDetailDialog();
    confirm("classEvolution");
    layer_->hideDialog();
    // Gone within the call, without waiting for the dialog's own fade.
    EXPECT_EQ(confirmation(), nullptr);
    run(0.5);
    EXPECT_EQ(allPosts(), 0);

    // Closed during the fade after Yes.
    openDetailDialog();
    confirm("classEvolution");
    tap(confirmButton("btnYes"));
    // Halfway through the fade the answer is given but not yet posted, so closing the dialog now
    // has to cancel the post.
    stepMicros(50000);
    layer_->hideDialog("閉じました");
    run(0.5);
    EXPECT_EQ(allPosts(), 0);
    EXPECT_EQ(confirmation(), nullptr);

    // Replaced by another dialog the way the scenes do it.
    openDetailDialog();
    confirm("getBoost");
    tap(confirmButton("btnYes"));
    stepMicros(50000);
    // Takes the old dialog away by its tag without calling hideDialog, so the waiting answer has
    // to notice for itself that its dialog is gone. The new dialog must not receive the old Yes.
    openDetailDialog();
    run(0.5);
    EXPECT_EQ(allPosts(), 0);
    EXPECT_EQ(confirmation(), nullptr);

    // Removed without a fade while nobody answers: the confirmation goes too.
    openDetailDialog();
    confirm("useCharges");
    layer_->removeChildByTag(Common::node_tag::dialog);
    // One frame is enough for the confirmation to find its dialog missing and remove itself.
    director()->step(1.0f / 60);
    EXPECT_EQ(confirmation(), nullptr);
    EXPECT_FALSE(layer_->hasConfirmDialog());
}

TEST_F(DialogTest, AChangedPendingPurchaseIsNotConfirmed) {
    openDetailDialog();
    confirm("defenseHeart");
    tap(confirmButton("btnYes"));
    // The player agreed to 30. Posting now would let the observer act on a price of 1, so the
    // confirmation closes without a post.
    layer_->pendingPrice = 1;  // some other offer took its place
    run(0.5);
    EXPECT_EQ(allPosts(), 0);
    EXPECT_EQ(confirmation(), nullptr);
}

TEST_F(DialogTest, ANewConfirmationReplacesTheOpenOne) {
    openDetailDialog();
    confirm("getBoost");
    engine::Weak<engine::Node> first(confirmation());
    ASSERT_TRUE(first);
    confirm("getBoost");
    // The first confirmation is released when the second opens, so its buttons can no longer
    // answer for the new one.
    EXPECT_FALSE(first);  // removed and gone
    EXPECT_NE(confirmation(), nullptr);
    int confirmations = 0;
    for (const auto& child : layer_->getChildren())
        confirmations += child->getTag() == Common::node_tag::confirm_dialog;
    EXPECT_EQ(confirmations, 1);
    tap(confirmButton("btnYes"));
    run(0.2);
    // Exactly one post: the replaced confirmation adds none of its own.
    EXPECT_EQ(posts("getBoost"), 1);
}

// ---- celebration and shake ----

TEST_F(DialogTest, CelebrationFadesThePicturesAndClearsBusyAfterOneSecond) {
    // The order in time is: picture visible but transparent at once, old heading gone by 0.5 s,
    // new heading opaque by 0.8 s, dialogBusy cleared at 1.0 s.
    openDetailDialog();
    // Lets the dialog's own fade finish, so that it does not mix with the opacities checked below.
    stepMicros(100000);
    engine::ui::Widget* panel = layer_->imgDialog.get();
    engine::Node* picture = panel->getChildByTag(Common::node_tag::dialog_picture);
    engine::Node* placeholder = panel->getChildByTag(Common::node_tag::no_chara);
    engine::ui::Widget* plate = layer_->imgLabel.get();
    engine::Ref<engine::Label> heading = engine::Label::createWithTTF("Lv2", "font.ttf", 20);
    layer_->dialogBusy = true;
    layer_->classEvolution(heading);
    EXPECT_EQ(effectCount(23), 1);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->getOpacity(), 0);
    EXPECT_EQ(plate->getChildByTag(Common::node_tag::dialog_heading), heading.get());
    EXPECT_EQ(heading->getLocalZOrder(), 2);
    EXPECT_EQ(heading->getOpacity(), 0);
    // The plate is 400 x 60, so 200 is its middle and 25 lies 5 below the middle of its height.
    EXPECT_EQ(heading->getPosition(), engine::Vec2(200, 25));
    EXPECT_EQ(heading->getWidth(), 400.f);
    EXPECT_EQ(heading->getColor(), engine::Color3B::WHITE);

    stepMicros(500000);
    EXPECT_EQ(plate->getChildByTag(Common::node_tag::dialog_text), nullptr);  // old heading gone
    stepMicros(300000);
    EXPECT_EQ(heading->getOpacity(), 255);  // 0.8 s
    // Brings the total to 0.99 s, just before the celebration ends and the dialog may be used
    // again.
    stepMicros(190000);
    EXPECT_TRUE(layer_->dialogBusy);
    stepMicros(10000);
    EXPECT_FALSE(layer_->dialogBusy);  // 1.0 s
    EXPECT_EQ(picture->getOpacity(), 255);
    EXPECT_EQ(placeholder->getOpacity(), 0);
}

TEST_F(DialogTest, ShakeMovesThePanelAndShowsThePriceInRed) {
    openDetailDialog();
    engine::ui::Widget* panel = layer_->imgDialog.get();
    engine::Node* price = panel->getChildByTag(Common::node_tag::dialog_price);
    const float x = panel->getPositionX();
    layer_->dialogBusy = true;
    layer_->canNotReleased();
    EXPECT_EQ(price->getColor(), engine::Color3B(255, 0, 0));
    stepMicros(80000);
    // The panel moves 25 per 80 ms: from 320 to 345, in the next 160 ms to 295, and in the last 80
    // ms back, 0.32 s in all.
    EXPECT_FLOAT_EQ(panel->getPositionX(), x + 25);
    stepMicros(160000);
    EXPECT_FLOAT_EQ(panel->getPositionX(), x - 25);
    stepMicros(70000);
    EXPECT_TRUE(layer_->dialogBusy);
    // Effect 24 belongs to the end of the shake, so at 0.31 s it has not been played yet.
    EXPECT_EQ(effectCount(24), 0);
    stepMicros(10000);
    // The panel has to end where it began, or repeated refusals would push it aside.
    EXPECT_FLOAT_EQ(panel->getPositionX(), x);
    EXPECT_EQ(price->getColor(), engine::Color3B::BLACK);
    EXPECT_FALSE(layer_->dialogBusy);
    EXPECT_EQ(effectCount(24), 1);
}

// With no dialog nothing is started, so there is no end that could clear dialogBusy or play the
// effect.
TEST_F(DialogTest, ShakeNeedsAnOpenDialog) {
    layer_->dialogBusy = true;
    layer_->canNotReleased();
    run(0.5);
    EXPECT_TRUE(layer_->dialogBusy);
    EXPECT_EQ(effectCount(24), 0);
}

TEST_F(DialogTest, TheUnusedYesNoDialogClosesOnNo) {
    layer_->createDialog(7, "もう一度？");
    ASSERT_TRUE(layer_->btnNo);
    EXPECT_FALSE(layer_->btnClose->isVisible());
    tap(layer_->btnNo.get());
    stepMicros(100000);
    EXPECT_EQ(layer_->getChildByTag(Common::node_tag::dialog), nullptr);
}

}  // namespace
