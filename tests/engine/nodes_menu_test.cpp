// Menus: an item fires when the touch is released on it.
#include <gtest/gtest.h>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/menu.h"
#include "engine/scene/director.h"

using namespace engine;

namespace {

// Runs a horizontal menu of two labels inside a running scene and checks which item tags its
// callbacks record. Each test gets a new scene from SetUp, then sends touches through the
// director's event dispatcher, the route that leads to the menu and its items. Callbacks append to
// one shared list, so a test that checks several gestures clears it in between. The last test
// leaves the menu alone and checks a sprite item's pictures directly.
class MenuTest : public ::testing::Test {
protected:
    Director* director = Director::getInstance();
    Ref<Scene> scene;
    Ref<Menu> menu;
    Ref<MenuItemLabel> first, second;
    std::vector<int> fired;  // tags of the items activated

    void SetUp() override {
        // The search path has to be set before any label is created, because the font is found
        // through it.
        FileUtils::getInstance()->setSearchPaths({TEST_FIXTURES});
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        auto record = [this](RefCounted* sender) {
            // The cast holds because this callback is given to menu items only, which pass
            // themselves as the sender.
            fired.push_back(static_cast<MenuItem*>(sender)->getTag());
        };
        // "AB" is 35 x 40, "ABC" 54 x 40 in the fixture font.
        first = MenuItemLabel::create(Label::createWithBMFont("ui/font.fnt", "AB"), record);
        first->setTag(10);
        second = MenuItemLabel::create(Label::createWithBMFont("ui/font.fnt", "ABC"), record);
        second->setTag(20);
        menu = Menu::createWithArray({first.get(), second.get()});
        // The row is 35 + 30 + 54 = 119 wide and centred on the menu's origin, so it starts at
        // -59.5. The first centre is -59.5 + 17.5 = -42 and the second is -59.5 + 65 + 27 = 32.5.
        menu->alignItemsHorizontallyWithPadding(30);
        // In scene coordinates the first item now covers x 260.5 to 295.5 and the second 325.5 to
        // 379.5, both y 480 to 520. The touch points in the tests below rest on these numbers.
        menu->setPosition(320, 500);
        scene->addChild(menu);
    }
    void TearDown() override {
        menu = nullptr;
        // The fixture lets go of its own references first, so that they don't keep nodes alive
        // past the director's reset.
        first = second = nullptr;
        scene = nullptr;
        director->reset();
    }
    bool touch(TouchPhase phase, float x, float y) {
        // The result tells whether anything took the touch; for a Began it shows whether the menu
        // accepted it.
        return director->getEventDispatcher()->dispatchTouch(phase, Vec2(x, y));
    }
    void tap(float x, float y) {
        touch(TouchPhase::Began, x, y);
        touch(TouchPhase::Ended, x, y);
    }
};

TEST_F(MenuTest, ItemsLineUpAroundTheMenuOrigin) {
    EXPECT_EQ(first->getContentSize(), Size(35, 40));
    EXPECT_EQ(first->getPosition(), Vec2(-42, 0));
    EXPECT_EQ(second->getPosition(), Vec2(32.5f, 0));
    EXPECT_EQ(first->getDescriptionText(), "AB");
    // A new menu sits at the window centre.
    Size win = director->getWinSize();
    EXPECT_EQ(Menu::create()->getPosition(), Vec2(win.width / 2, win.height / 2));
}

TEST_F(MenuTest, FiresTheItemUnderTheRelease) {
    tap(278, 500);     // first item's centre
    tap(260.5f, 480);  // its bottom-left corner: edges hit
    tap(310, 500);     // the gap between the items
    tap(352, 519);
    // Four taps give three entries, since the one at x 310 lies between 295.5 and 325.5.
    EXPECT_EQ(fired, (std::vector<int>{10, 10, 20}));
    EXPECT_FALSE(first->isSelected());

    // Pressed on one, released on the other: the other fires.
    fired.clear();
    EXPECT_TRUE(touch(TouchPhase::Began, 278, 500));
    EXPECT_TRUE(first->isSelected());
    touch(TouchPhase::Moved, 352, 500);
    // The selection follows the finger: moving onto the second item deselects the first before any
    // release.
    EXPECT_FALSE(first->isSelected());
    EXPECT_TRUE(second->isSelected());
    touch(TouchPhase::Ended, 352, 500);
    EXPECT_EQ(fired, std::vector<int>{20});

    // Released away from every item, or cancelled: nothing.
    fired.clear();
    touch(TouchPhase::Began, 278, 500);
    touch(TouchPhase::Moved, 100, 100);
    touch(TouchPhase::Ended, 100, 100);
    touch(TouchPhase::Began, 278, 500);
    touch(TouchPhase::Cancelled, 278, 500);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(first->isSelected());
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndMenusTakeNoTouch) {
    first->setEnabled(false);
    EXPECT_EQ(first->getLabel()->getColor(), first->getDisabledColor());
    // With the only item under the point disabled, the menu refuses the Began, and the Ended sent
    // after it must fire nothing either.
    EXPECT_FALSE(touch(TouchPhase::Began, 278, 500));
    touch(TouchPhase::Ended, 278, 500);
    first->setEnabled(true);
    EXPECT_EQ(first->getLabel()->getColor(), Color3B::WHITE);

    second->setVisible(false);
    // This point lies in the second item, which is hidden but still enabled. The next two taps hit
    // the first item, enabled again above, so only the menu's own state can stop them.
    tap(352, 500);
    menu->setVisible(false);
    tap(278, 500);
    menu->setVisible(true);
    menu->setEnabled(false);
    tap(278, 500);
    EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, ACallbackMayRemoveItsMenu) {
    // This replaces the recording callback, so the list gets 1 and not the tag 10.
    first->setCallback([this](RefCounted*) {
        fired.push_back(1);
        // The removal and the two resets drop the scene's and the fixture's references while the
        // item's callback is still running. The touch dispatch must therefore cope with the menu
        // and item going away under it.
        menu->removeFromParent();
        menu = nullptr;
        first = nullptr;
    });
    tap(278, 500);
    EXPECT_EQ(fired, std::vector<int>{1});
    tap(278, 500);  // gone: nothing more
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(MenuTest, SpriteItemShowsOnePictureByState) {
    // The test keeps its own references to the pictures, so it can still ask about visibility and
    // parent after the item has let one go.
    Ref<Sprite> normal = Sprite::create("ui/picture.png");
    Ref<Sprite> selected = Sprite::create("ui/picture.png");
    Ref<Sprite> disabled = Sprite::create("ui/picture.png");
    Ref<MenuItemSprite> item = MenuItemSprite::create(normal, selected, disabled);
    EXPECT_EQ(item->getContentSize(), Size(3, 2));
    auto shown = [&] {
        return std::vector<bool>{normal->isVisible(), selected->isVisible(), disabled->isVisible()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    item->selected();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    item->unselected();
    item->setEnabled(false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));

    // Replacing a picture takes the old one out.
    Ref<Sprite> other = Sprite::create("ui/picture.jpg");
    item->setNormalImage(other);
    EXPECT_EQ(normal->getParent(), nullptr);
    // The item's size follows its normal picture, here from 3 x 2 to 7 x 5.
    EXPECT_EQ(item->getContentSize(), Size(7, 5));
}

}  // namespace
