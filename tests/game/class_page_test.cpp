// The class screen's page: geometry, headings, level-button states and the
// unlock counts that gate a level, the tutorial's disabled buttons, taps and
// the scene registry.
#include <string>
#include <vector>

#include "class_fixture.h"
#include "engine/scene/gl_view.h"
#include "engine/scene/notification_center.h"

namespace {

using engine::ui::Button;

// What a level button shows: "reached", "next", "locked", or "plain" (left
// as the layout has it).
std::string lookOf(Button* button, int classId, int level) {
    // Callers pass the result of rowButton() straight in, so a row or button that isn't there
    // gives "missing", a text no expected look equals, and the test fails without a crash.
    if (!button) return "missing";
    engine::Node* picture = button->getChildByTag(ClassScene::kPictureTag);
    engine::Node* cover = button->getChildByTag(ClassScene::kCoverTag);
    const std::string icon = engine::format("%02d_lv%d_on_icon.png", classId, level);
    // A null node or one that isn't a sprite gives an empty name. Since `icon` is never empty,
    // each comparison with frame(picture) below also proves that picture exists before it is
    // dereferenced.
    auto frame = [](engine::Node* n) {
        auto* s = dynamic_cast<engine::Sprite*>(n);
        return s ? s->getSpriteFrameName() : std::string();
    };
    // A button without children has had neither picture nor cover added. It counts as plain only
    // while its background is still something other than box_on.png.
    if (button->getChildrenCount() == 0)
        return button->getNormalTextureName() != "box_on.png" ? "plain" : "?";
    if (!cover && frame(picture) == icon && picture->isVisible() &&
        button->getNormalTextureName() == "box_on.png")
        return "reached";
    // A level that can be bought next already holds its icon, but hidden and at zero opacity
    // beneath a tinted question mark. All of these must hold together; an icon left visible under
    // the cover gives "?".
    if (cover && frame(picture) == icon && !picture->isVisible() && picture->getOpacity() == 0 &&
        frame(cover) == "hatena2.png" && cover->getColor() == engine::Color3B(49, 29, 16) &&
        button->getNormalTextureName() == "box_on.png")
        return "next";
    // On a locked level the question mark is the picture itself, untinted, with no cover above it
    // and the background not switched to box_on.png.
    if (!cover && frame(picture) == "hatena2.png" && picture->getColor() == engine::Color3B::WHITE &&
        button->getNormalTextureName() != "box_on.png")
        return "locked";
    // Any other mix of picture, cover and background ends here, so a half-updated button can't
    // pass for one of the four known states.
    return "?";
}

class ClassPage : public ClassFixture {};

TEST_F(ClassPage, PageHeightAndPlacesFollowTheClassesInPlay) {
    store()->setIntegerForKey("reincarnation_cnt", 0);
    // The capture has to exist before build(), because the height is logged while the page is
    // being laid out.
    engine::LogCapture log;
    ClassScene* scene = build();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->scrollMain);
    EXPECT_EQ(scene->getChildByTag(Common::node_tag::class_page), scene->classPage.get());
    EXPECT_EQ(scene->classPage->getLocalZOrder(), 5);
    // The page asks for 820 points; the scroll view keeps at least its own height.
    EXPECT_TRUE(log.contains("classLine:820"));
    EXPECT_EQ(scene->scrollMain->getChildByTag(5001), nullptr);
    EXPECT_FLOAT_EQ(scene->classHeader->getPositionY(), 645);
    EXPECT_FLOAT_EQ(scene->productionPanel->getPositionY(), 180);

    // Each class in play adds 193 points: 820 + 8 * 193 = 2364 for the content, 1544 + 645 = 2189
    // for the header and 1544 + 180 = 1724 for the production panel.
    store()->setIntegerForKey("reincarnation_cnt", 8);
    scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->scrollMain->getInnerContainerSize().height, 2364);
    EXPECT_FLOAT_EQ(scene->classHeader->getPositionY(), 8 * 193 + 645);
    EXPECT_FLOAT_EQ(scene->productionPanel->getPositionY(), 8 * 193 + 180);
    for (int n = 1; n <= 8; ++n) {
        engine::Node* row = scene->scrollMain->getChildByTag(5000 + n);
        ASSERT_NE(row, nullptr) << n;
        // Rows count down from the top: class 1 sits at 8 * 193 = 1544 and class 8 at 193, so the
        // last class is always one row height above the base.
        EXPECT_FLOAT_EQ(row->getPositionY(), (9 - n) * 193) << n;
        EXPECT_EQ(row->getLocalZOrder(), 1);
    }
    EXPECT_EQ(scene->scrollMain->getChildByTag(5009), nullptr);

    // A damaged count: the twelve classes there are.
    store()->setIntegerForKey("reincarnation_cnt", 2147483646);
    // The stored count must be capped before it is used in the layout, since 2147483646 * 193
    // doesn't fit in an int. With twelve rows the header ends up at 2316 + 645 = 2961.
    scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->classHeader->getPositionY(), 12 * 193 + 645);
    EXPECT_NE(scene->scrollMain->getChildByTag(5012), nullptr);
    EXPECT_EQ(scene->scrollMain->getChildByTag(5013), nullptr);
}

// A window shorter than the design height lifts everything by the difference.
TEST_F(ClassPage, AShorterWindowLiftsThePage) {
    engine::Ref<engine::GLView> view = engine::GLView::create("test");
    view->setFrameSize(640, 960);
    // The frame is as wide as the design, so fixed width keeps the scale at 1 and the visible
    // height becomes 960. The difference from 1136 is the 176 added to the places below.
    view->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::FIXED_WIDTH);
    director()->setOpenGLView(view);
    ASSERT_FLOAT_EQ(director()->getWinSize().height, 960);
    store()->setIntegerForKey("reincarnation_cnt", 1);
    ClassScene* scene = build();
    ASSERT_NE(scene, nullptr);
    // This is the usual 820 plus the lift of 176 and one row of 193, which makes 1189. The lift is
    // counted once for the page, not once per row.
    EXPECT_FLOAT_EQ(scene->scrollMain->getInnerContainerSize().height, 1956 - 960 + 193);
    EXPECT_FLOAT_EQ(scene->classHeader->getPositionY(), 193 + 645 + 176);
    EXPECT_FLOAT_EQ(scene->productionPanel->getPositionY(), 193 + 180 + 176);
    EXPECT_FLOAT_EQ(scene->scrollMain->getChildByTag(5001)->getPositionY(), 193 + 176);
}

TEST_F(ClassPage, HeadingsCarryTheTwoSettingsTexts) {
    ClassScene* scene = build();
    ASSERT_NE(scene, nullptr);
    // Both headings use the same child name and the same text tag, so each lookup has to start
    // from its own panel.
    engine::Node* first = scene->classHeader->getChildByName("heading")->getChildByTag(2007);
    engine::Node* second = scene->productionPanel->getChildByName("heading")->getChildByTag(2007);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getDescriptionText(), "彼女たちの進化");
    EXPECT_EQ(second->getDescriptionText(), "プルマベッチ装置の強化");
    EXPECT_EQ(first->getLocalZOrder(), 2);
}

struct RowCase {
    int count, level;
    std::vector<std::string> looks;  // levels 1 to 4
};

// Our data: level 2 needs 1 girl, level 3 10 girls, level 4 25 girls;
// level 1 has no "unlock" key.
TEST_F(ClassPage, LevelButtonsFollowLevelAndUnlockCounts) {
    // A level is next only if it is exactly one above the current level and the girls suffice.
    // With 30 girls at level 1, level 3 has its 10 girls but is two steps up, so it stays locked.
    const RowCase cases[] = {
        {1, 1, {"reached", "next", "locked", "locked"}},
        {9, 2, {"reached", "reached", "locked", "locked"}},    // one girl short of level 3
        {10, 2, {"reached", "reached", "next", "locked"}},     // exactly enough
        {30, 1, {"reached", "next", "locked", "locked"}},      // two levels up stays locked
        {24, 3, {"reached", "reached", "reached", "locked"}},  // one short of level 4
        {25, 3, {"reached", "reached", "reached", "next"}},
        {25, 4, {"reached", "reached", "reached", "reached"}},
        {0, 1, {"plain", "plain", "plain", "plain"}},  // no girl: the row as laid out
    };
    store()->setIntegerForKey("reincarnation_cnt", 1);
    for (const RowCase& c : cases) {
        // Both keys are overwritten for every case and the scene is built anew, so nothing carries
        // over from the case before.
        own(1, c.count, c.level);
        ClassScene* scene = build();
        ASSERT_NE(scene, nullptr);
        // Levels start at 1 and the vector at 0, hence looks[i - 1].
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(lookOf(rowButton(scene, 1, i), 1, i), c.looks[i - 1])
                << "count " << c.count << " level " << c.level << " button " << i;
    }
}

TEST_F(ClassPage, TutorialDisablesOnlyLockedButtons) {
    store()->setBoolForKey("tutorial_end", false);
    store()->setIntegerForKey("reincarnation_cnt", 1);
    // One girl at level 1 makes level 1 reached, level 2 next and levels 3 and 4 locked, so one
    // row shows all three states.
    own(1, 1, 1);
    ClassScene* scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(rowButton(scene, 1, 1)->isEnabled());
    EXPECT_TRUE(rowButton(scene, 1, 2)->isEnabled());
    EXPECT_FALSE(rowButton(scene, 1, 3)->isEnabled());
    EXPECT_FALSE(rowButton(scene, 1, 4)->isEnabled());

    store()->setBoolForKey("tutorial_end", true);
    // Girls and level are unchanged here, so the buttons that become enabled do so because of the
    // tutorial flag alone.
    scene = build();
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(rowButton(scene, 1, i)->isEnabled()) << i;
}

// Class 1 can reach level 2 next, class 2 level 3; only those two buttons
// carry the arrow, and only at tutorial progress 5.
TEST_F(ClassPage, TheTutorialArrowPointsAtEveryNextLevelAtProgressFive) {
    // The first case meets both conditions. The others each break just one: progress one below,
    // progress one above, or a tutorial already finished.
    const struct {
        bool tutorialEnd;
        int progress;
        bool arrows;
    } cases[] = {{false, 5, true}, {false, 4, false}, {false, 6, false}, {true, 5, false}};
    store()->setIntegerForKey("reincarnation_cnt", 2);
    own(1, 1, 1);
    own(2, 10, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << c.tutorialEnd << " progress " << c.progress);
        store()->setBoolForKey("tutorial_end", c.tutorialEnd);
        store()->setIntegerForKey("tutorial_progress", c.progress);
        ClassScene* scene = build();
        ASSERT_NE(scene, nullptr);
        // All eight buttons are checked in every case, so an arrow on a reached or locked level is
        // caught as well as a missing one.
        for (int n = 1; n <= 2; ++n) {
            for (int i = 1; i <= 4; ++i) {
                Button* button = rowButton(scene, n, i);
                ASSERT_NE(button, nullptr);
                const bool next = (n == 1 && i == 2) || (n == 2 && i == 3);
                if (c.arrows && next)
                    expectArrow(button, 180, engine::Vec2(button->getContentSize().width * 0.5f, 220));
                else
                    EXPECT_EQ(arrowOf(button), nullptr) << "class " << n << " level " << i;
            }
        }
    }
}

TEST_F(ClassPage, EveryButtonOfAnOwnedClassOpensItsDialogAndUnownedRowsDoNothing) {
    store()->setIntegerForKey("reincarnation_cnt", 2);
    own(1, 1, 1);
    ClassScene* scene = build();
    ASSERT_NE(scene, nullptr);
    // Class 2 is in play, so its row and button exist, but no count was stored for it and the tap
    // must open nothing.
    tap(rowButton(scene, 2, 2));  // class 2: no girl
    EXPECT_EQ(scene->getChildByTag(Common::node_tag::dialog), nullptr);
    for (int i : {4, 1}) {  // a locked and a reached level
        tap(rowButton(scene, 1, i));
        ASSERT_NE(scene->getChildByTag(Common::node_tag::dialog), nullptr) << i;
        EXPECT_EQ(scene->dialog.get(), scene->getChildByTag(Common::node_tag::dialog));
        // Without this the old dialog would still be found by its tag, and the next round would
        // pass even if its tap did nothing.
        scene->dialog->removeFromParent();
    }
}

TEST_F(ClassPage, RegistersForTheClassTabAndObservesBothPurchases) {
    ASSERT_TRUE(Common::hasSceneFactory(Common::scene_id::chara));
    GameManager::getInstance()->sceneId = 2;
    // The scene comes from the registry, not from ClassScene::createScene(), and is never run, so
    // the observers checked below must already be in place once it has been created.
    engine::Ref<engine::Scene> scene = Common::createTabScene(Common::scene_id::chara);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* layer = dynamic_cast<ClassScene*>(scene->getChildren()[0].get());
    ASSERT_NE(layer, nullptr);
    auto* centre = engine::NotificationCenter::getInstance();
    EXPECT_TRUE(centre->hasObserver(layer, "classEvolution"));
    EXPECT_TRUE(centre->hasObserver(layer, "productionEvolution"));
}

}  // namespace
