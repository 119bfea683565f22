// The game's layouts in Resources/cocostudio: every widget name the game
// binds is there, where the game expects it, and every frame they use is
// listed for the sheets and carried by the sheets the tab scenes load.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/ui/widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Checks the game's layout files against what its code takes for granted about them. LayoutReader
// builds a widget tree from each JSON file; the tests then look widgets up by slash-separated
// names, compare their starting visibility, place them in a running scene to test bounds and hits,
// and match their frames with a text list and two sprite sheets. The search path, the frame cache
// and the Director are shared by the process, so TearDown empties the cache, and the test that
// runs a scene resets the Director before and after.
const char* const kLayouts[] = {"cocostudio/Header.json", "cocostudio/Footer.json",
                                "cocostudio/DialogNormal.json", "cocostudio/Dialog.json",
                                "cocostudio/DialogTutorial.json"};

// SetUp loads no sheets: a test that needs frames in the cache adds them itself, before it builds
// a layout.
class GameLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance()->setSearchPaths({TEST_RESOURCES}); }
    void TearDown() override { SpriteFrameCache::getInstance()->removeSpriteFrames(); }

    // Follows direct children, as the game looks its widgets up.
    static Node* child(Node* root, const std::string& path) {
        // Takes one lookup per path part, three for "imgDialog/btnHeart/imgLock", each among the
        // children of the node found before. A missing name makes n null and ends the loop, so a
        // broken path gives null; an empty path gives the root.
        Node* n = root;
        std::stringstream in(path);
        std::string name;
        while (n && std::getline(in, name, '/')) n = n->getChildByName(name);
        return n;
    }
};

TEST_F(GameLayoutTest, BoundNamesExist) {
    // Paths start below the root widget, so the root's own name is not checked.
    const std::map<std::string, std::vector<std::string>> bound = {
        {"cocostudio/Header.json", {"layoutHeader", "layoutHeader/btnFl", "layoutHeader/btnApp"}},
        {"cocostudio/Footer.json",
         {"layoutFooter", "layoutFooter/btnHome", "layoutFooter/btnChara", "layoutFooter/btnShop",
          "layoutFooter/btnRecord", "layoutFooter/btnRecommend"}},
        {"cocostudio/DialogNormal.json",
         {"imgDialog", "imgDialog/imgLabel", "imgDialog/btnClose", "imgDialog/btnYes", "imgDialog/btnNo"}},
        {"cocostudio/Dialog.json",
         {"imgDialog", "imgDialog/imgLabel", "imgDialog/btnClose", "imgDialog/btnHeart",
          "imgDialog/btnHeart/imgLock", "imgDialog/btnPowerUp", "imgDialog/btnPowerUp/imgLock",
          "imgDialog/btnRelease", "imgDialog/btnProduction", "imgDialog/btnUse", "imgDialog/btnUse/imgLock",
          "imgDialog/btnBuy", "imgDialog/btnBuy/imgLock"}},
        {"cocostudio/DialogTutorial.json", {"imgDialog", "imgDialog/btnOk"}},
    };
    for (const auto& [file, paths] : bound) {
        Ref<Widget> root = LayoutReader::getInstance()->widgetFromJsonFile(file);
        for (const auto& path : paths) {
            SCOPED_TRACE(file + ": " + path);
            Node* n = child(root, path);
            // Fatal, because the lines below use n: the first missing name ends the test, and the
            // trace tells which file and path it was.
            ASSERT_NE(n, nullptr);
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, so "layoutHeader" stays
            // whole; "layoutHeader/btnFl" gives "btnFl".
            std::string last = path.substr(path.rfind('/') + 1);
            // The name's prefix decides: a btn must be an enabled Button with a real area,
            // anything else need only exist.
            if (last.compare(0, 3, "btn") == 0) {
                auto* b = dynamic_cast<Button*>(n);
                ASSERT_NE(b, nullptr);
                EXPECT_TRUE(b->isEnabled());
                EXPECT_GT(b->getContentSize().width, 0.f);
                EXPECT_GT(b->getContentSize().height, 0.f);
            }
        }
    }
}

TEST_F(GameLayoutTest, StartingLooksAreThoseTheGameBuildsOn) {
    // The game shows the header buttons and picks the detail dialog's action button itself.
    Ref<Widget> header = LayoutReader::getInstance()->widgetFromJsonFile("cocostudio/Header.json");
    EXPECT_FALSE(child(header, "layoutHeader/btnFl")->isVisible());
    EXPECT_FALSE(child(header, "layoutHeader/btnApp")->isVisible());
    // The labels are placed from the header root's size inside "layoutHeader".
    EXPECT_EQ(child(header, "layoutHeader")->getContentSize(), header->getContentSize());
    EXPECT_EQ(child(header, "layoutHeader")->getPosition(), Vec2(0, 0));

    Ref<Widget> dialog = LayoutReader::getInstance()->widgetFromJsonFile("cocostudio/Dialog.json");
    EXPECT_TRUE(child(dialog, "imgDialog/btnHeart")->isVisible());
    // btnHeart starts shown while the imgLock inside it starts hidden, so a lock's state is
    // separate from its button's.
    for (const char* hidden :
         {"imgDialog/btnPowerUp", "imgDialog/btnRelease", "imgDialog/btnProduction", "imgDialog/btnUse",
          "imgDialog/btnBuy", "imgDialog/btnHeart/imgLock", "imgDialog/btnPowerUp/imgLock",
          "imgDialog/btnUse/imgLock", "imgDialog/btnBuy/imgLock"}) {
        EXPECT_FALSE(child(dialog, hidden)->isVisible()) << hidden;
    }
    Ref<Widget> normal = LayoutReader::getInstance()->widgetFromJsonFile("cocostudio/DialogNormal.json");
    for (const char* shown :
         {"imgDialog/imgLabel", "imgDialog/btnClose", "imgDialog/btnYes", "imgDialog/btnNo"}) {
        EXPECT_TRUE(child(normal, shown)->isVisible()) << shown;
    }
}

TEST_F(GameLayoutTest, PlacedAsTheGamePlacesThemTheyFitTheWindow) {
    Director* director = Director::getInstance();
    director->reset();
    Ref<Scene> scene = Scene::create();
    director->runWithScene(scene);
    const Size win = director->getWinSize();
    const Rect window(0, 0, win.width, win.height);

    Ref<Widget> header = LayoutReader::getInstance()->widgetFromJsonFile("cocostudio/Header.json");
    // Y grows upwards: anchor (0, 1) at the window's height hangs the header from the top edge,
    // and the footer's (0, 0) at 0 stands on the bottom edge.
    header->setAnchorPoint(Vec2(0, 1));
    header->setPositionY(win.height);
    Ref<Widget> footer = LayoutReader::getInstance()->widgetFromJsonFile("cocostudio/Footer.json");
    footer->setAnchorPoint(Vec2(0, 0));
    footer->setPositionY(0);
    scene->addChild(header, 10);
    scene->addChild(footer, 10);
    for (const char* file :
         {"cocostudio/DialogNormal.json", "cocostudio/Dialog.json", "cocostudio/DialogTutorial.json"}) {
        Ref<Widget> d = LayoutReader::getInstance()->widgetFromJsonFile(file);
        d->setAnchorPoint(Vec2(0, 1));
        d->setPosition(Vec2(0, win.height));
        EXPECT_EQ(d->getContentSize(), win) << file;  // a backdrop over the whole window
        EXPECT_TRUE(d->isTouchEnabled()) << file;     // that keeps touches from the scene
        // Hidden, because three touchable backdrops at z-order 15 would otherwise lie over the
        // footer at 10 when the tap below is sent.
        d->setVisible(false);
        scene->addChild(d, 15);
    }
    // Every widget lies inside the window.
    std::vector<Node*> stack{scene.get()};
    // Depth-first walk with its own stack. Children are pushed before the Widget test, so widgets
    // below a plain node such as the scene are still reached; hidden dialogs are measured too.
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (const auto& c : n->getChildren()) stack.push_back(c.get());
        if (!dynamic_cast<Widget*>(n)) continue;
        const Size& s = n->getContentSize();
        // Two opposite corners are enough for a box that is not rotated: if both lie in the
        // window, so does the rest.
        Vec2 lo = n->convertToWorldSpace(Vec2(0, 0)), hi = n->convertToWorldSpace(Vec2(s.width, s.height));
        EXPECT_TRUE(window.containsPoint(lo) && window.containsPoint(hi)) << n->getName();
    }

    // The tutorial's arrows point at footer x 65 (home tab) and 195 (class tab); badges sit at
    // (100, 80) inside a tab.
    Node* home = findVisibleNodeByPath(scene, "layoutFooter/btnHome");
    Node* chara = findVisibleNodeByPath(scene, "layoutFooter/btnChara");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(chara, nullptr);
    auto* homeButton = static_cast<Widget*>(home);
    // hitTest is given world coordinates, so points measured in the footer are converted first.
    EXPECT_TRUE(homeButton->hitTest(footer->convertToWorldSpace(Vec2(65, 60))));
    EXPECT_TRUE(static_cast<Widget*>(chara)->hitTest(footer->convertToWorldSpace(Vec2(195, 60))));
    // In the button's own space this asks for a tab at least 100 wide and 80 high.
    EXPECT_TRUE(Rect(Vec2::ZERO, home->getContentSize()).containsPoint(Vec2(100, 80)));

    // The host's tap-node reaches a tab.
    std::vector<Widget::TouchEventType> got;
    // The listener holds got by reference, so it must not fire after this test. The tap has to
    // deliver both events before it returns, as got is compared without stepping the Director.
    homeButton->addTouchEventListener([&got](RefCounted*, Widget::TouchEventType t) { got.push_back(t); });
    EXPECT_TRUE(tapNodeByPath("layoutFooter/btnHome"));
    EXPECT_EQ(got, (std::vector<Widget::TouchEventType>{Widget::TouchEventType::BEGAN,
                                                        Widget::TouchEventType::ENDED}));
    scene = nullptr;
    director->reset();
}

TEST_F(GameLayoutTest, FramesAreListedAndInTheLoadedSheets) {
    std::ifstream list(std::string(TEST_RESOURCES) + "/cocostudio/frames-used.txt");
    // Stops here when the list can't be opened, instead of reporting each frame as unlisted.
    ASSERT_TRUE(list.good());
    std::set<std::string> listed;
    std::string line;
    while (std::getline(list, line)) {
        // Cuts off a trailing comment: in "a.png # tab" the '#' is at 6, which leaves "a.png ".
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::stringstream words(line);
        std::string name;
        // Only the first word counts, and blanks around it are skipped; a blank or comment-only
        // line has no word and adds nothing.
        if (words >> name) listed.insert(name);
    }
    // The sheets every tab scene loads before it builds a header, a footer or a dialog.
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("cocostudio/common/common.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("cocostudio/common/head_foot.plist"));
    for (const char* file : kLayouts) {
        for (const auto& frame : LayoutReader::getInstance()->frameNamesInFile(file)) {
            EXPECT_TRUE(listed.count(frame)) << file << " uses " << frame << ", not in frames-used.txt";
            EXPECT_TRUE(cache->hasSpriteFrame(frame)) << file << " uses " << frame << ", in no loaded sheet";
        }
        // Opened after the frame checks, so it holds only what building this file's tree logs.
        LogCapture log;
        LayoutReader::getInstance()->widgetFromJsonFile(file);
        // The message is built only when the check fails, so lines()[0] is read only when there is
        // a line.
        EXPECT_TRUE(log.lines().empty()) << file << ": " << log.lines()[0];
    }
}

}  // namespace
