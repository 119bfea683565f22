// The layout reader: every key of the schema, independent trees, and files
// or keys that are missing or wrong.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/ui/widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Feeds LayoutReader fixture files and inline JSON, then checks the widget trees it builds and the
// lines it logs. SetUp puts frames of known size into the shared SpriteFrameCache, so a widget
// that takes its size from a frame can be compared with fixed numbers. Bad input shows up as a log
// line next to a still usable widget, which is why a LogCapture is opened before such a load and
// linesWith counts the lines naming a file, class or frame. TearDown empties the cache, but the
// record of names already reported lasts for the process, and two tests have to allow for that.
class LayoutTest : public ::testing::Test {
protected:
    LayoutReader* reader = LayoutReader::getInstance();

    void SetUp() override {
        FileUtils::getInstance()->setSearchPaths({TEST_FIXTURES});
        auto* cache = SpriteFrameCache::getInstance();
        cache->addSpriteFrame(SpriteFrame::create("p.png", Rect(0, 0, 300, 200)).get(), "lt_panel.png");
        for (const char* f : {"lt_button.png", "lt_button_on.png", "lt_button_off.png", "lt_bar.png"}) {
            cache->addSpriteFrame(SpriteFrame::create("p.png", Rect(0, 0, 120, 60)).get(), f);
        }
    }
    void TearDown() override { SpriteFrameCache::getInstance()->removeSpriteFrames(); }

    static int linesWith(const LogCapture& log, const std::string& fragment) {
        int n = 0;
        // find gives npos when the fragment is absent, so a line that holds it adds 1, however
        // often it occurs there.
        for (const auto& l : log.lines()) n += l.find(fragment) != std::string::npos;
        return n;
    }
};

TEST_F(LayoutTest, ReadsEveryKind) {
    LogCapture log;
    Ref<Widget> root = reader->widgetFromJsonFile("layouts/all_widgets.json");

    auto* panel = dynamic_cast<Layout*>(root.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getName(), "root");
    EXPECT_EQ(panel->getTag(), 7);
    EXPECT_EQ(panel->getContentSize(), Size(640, 1136));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(panel->getBackGroundColor(), Color3B(10, 20, 30));
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 128);
    EXPECT_TRUE(panel->isClippingEnabled());
    EXPECT_TRUE(panel->isTouchEnabled());

    auto* img = root->getChildByName<ImageView>("imgPanel");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getTextureName(), "lt_panel.png");
    EXPECT_EQ(img->getTextureType(), TextureResType::PLIST);
    EXPECT_EQ(img->getContentSize(), Size(300, 200));  // no "size": the frame's
    EXPECT_EQ(img->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(img->getPosition(), Vec2(320, 568));
    EXPECT_EQ(img->getLocalZOrder(), 3);
    auto* file = img->getChildByName<ImageView>("imgFile");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getTextureType(), TextureResType::LOCAL);
    EXPECT_FALSE(file->hasPicture());
    // There is no picture to measure, so 30 x 20 has to come from the layout itself.
    EXPECT_EQ(file->getContentSize(), Size(30, 20));
    EXPECT_EQ(file->getAnchorPoint(), Vec2(0, 1));
    EXPECT_FALSE(file->isVisible());

    auto* btn = root->getChildByName<Button>("btnOk");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->getTag(), 12);
    EXPECT_EQ(btn->getNormalTextureName(), "lt_button.png");
    EXPECT_EQ(btn->getPressedTextureName(), "lt_button_on.png");
    EXPECT_EQ(btn->getDisabledTextureName(), "lt_button_off.png");
    EXPECT_EQ(btn->getContentSize(), Size(120, 60));
    EXPECT_EQ(btn->getTitleText(), "OK");
    EXPECT_EQ(btn->getTitleFontSize(), 24.f);
    // Enabled, bright and touch are separate states: a disabled button is dimmed here, yet its
    // touch flag stays on.
    EXPECT_FALSE(btn->isEnabled());
    EXPECT_FALSE(btn->isBright());
    EXPECT_TRUE(btn->isTouchEnabled());
    EXPECT_EQ(btn->getScaleX(), 2.f);
    EXPECT_EQ(btn->getScaleY(), 0.5f);
    EXPECT_EQ(btn->getOpacity(), 0);
    EXPECT_EQ(btn->getColor(), Color3B(255, 0, 0));
    // Opacity is 0 and the text still says "visible": the word follows the visible flag, not the
    // opacity.
    EXPECT_EQ(btn->describe(), "Button name=\"btnOk\" tag=12 pos=(100,200) visible text=\"OK\"");

    auto* txt = root->getChildByName<Text>("txtTitle");
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->getString(), "hello");
    EXPECT_EQ(txt->getFontName(), "fonts/some.ttf");
    EXPECT_EQ(txt->getFontSize(), 30.f);
    EXPECT_EQ(txt->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_FALSE(txt->isTouchEnabled());

    auto* bmf = root->getChildByName<TextBMFont>("bmfAmount");
    ASSERT_NE(bmf, nullptr);
    EXPECT_EQ(bmf->getString(), "AB A");
    EXPECT_EQ(bmf->getFntFile(), "layouts/tiny.fnt");
    EXPECT_EQ(bmf->getContentSize().width, 35.f);  // 10 + 10 + 5 + 10: the label's size

    auto* bar = root->getChildByName<LoadingBar>("barHp");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 100.f);
    EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::RIGHT);
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));

    auto* scroll = dynamic_cast<ScrollView*>(root->getChildByName("scrollMain"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(640, 2400));
    // A fresh scroll view stands at its top: 800 - 2400 = -1600 puts the inner container's upper
    // edge, -1600 + 2400, at the view's height of 800.
    EXPECT_EQ(scroll->getInnerContainerPosition().y, 800.f - 2400.f);
    // The row is found by asking the scroll view, with no step through its inner container.
    EXPECT_NE(scroll->getChildByName<Button>("btnRow"), nullptr);

    // Drawing order: equal z-orders keep the file's order, higher ones come last.
    const auto& children = root->getChildren();
    // Fatal, since the indexes below go up to 5. imgPanel, with z-order 3, is expected last.
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(children[0]->getName(), "txtTitle");
    EXPECT_EQ(children[3]->getName(), "scrollMain");
    EXPECT_EQ(children[4]->getName(), "btnOk");
    EXPECT_EQ(children[5]->getName(), "imgPanel");

    // Only the missing picture file is worth a line (none when an earlier test reported it).
    EXPECT_EQ(linesWith(log, "layouts/missing_picture.png"), static_cast<int>(log.lines().size()));
    EXPECT_LE(log.lines().size(), 1u);

    // The names are in byte order, where '.' sorts before '_'. imgFile's picture is absent because
    // it is a plain file, not a frame.
    EXPECT_EQ(reader->frameNamesInFile("layouts/all_widgets.json"),
              (std::vector<std::string>{"lt_bar.png", "lt_button.png", "lt_button_off.png",
                                        "lt_button_on.png", "lt_panel.png"}));
}

TEST_F(LayoutTest, EveryLoadIsANewTree) {
    Ref<Widget> a = reader->widgetFromJsonFile("layouts/all_widgets.json");
    Ref<Widget> b = reader->widgetFromJsonFile("layouts/all_widgets.json");
    // Two loads of one file must share nothing, so what is done to the first tree below may not
    // show in the second.
    ASSERT_NE(a.get(), b.get());
    Node* btnA = a->getChildByName("btnOk");
    Node* btnB = b->getChildByName("btnOk");
    ASSERT_NE(btnA, nullptr);
    ASSERT_NE(btnB, nullptr);
    EXPECT_NE(btnA, btnB);
    EXPECT_EQ(btnB->getParent(), b.get());
    btnA->setPosition(1, 1);
    // Removal may destroy btnA, because the test holds only a plain pointer to it. That is why it
    // is moved first and not used again afterwards.
    btnA->removeFromParent();
    EXPECT_EQ(b->getChildByName("btnOk"), btnB);
    EXPECT_EQ(btnB->getPosition(), Vec2(100, 200));
}

TEST_F(LayoutTest, UnreadableFilesGiveAnEmptyWidget) {
    for (const char* path : {"layouts/none.json", "layouts/malformed.json", "layouts/not_an_object.json"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        Ref<Widget> w = reader->widgetFromJsonFile(path);
        // Callers get a real Widget even when the load fails, so they can go on without a null
        // check; the failure shows only in the log.
        ASSERT_NE(w.get(), nullptr);
        EXPECT_STREQ(w->getClassName(), "Widget");
        EXPECT_EQ(w->getChildrenCount(), 0u);
        // Counted before frameNamesInFile reads the same path again, so nothing that call may log
        // gets into the numbers.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(linesWith(log, path), 1);
        EXPECT_TRUE(reader->frameNamesInFile(path).empty());
    }
    LogCapture log;
    EXPECT_EQ(reader->widgetFromJsonString("", "empty")->getChildrenCount(), 0u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(LayoutTest, UnknownClassBecomesAPlainWidget) {
    LogCapture log;
    Ref<Widget> root = reader->widgetFromJsonFile("layouts/unknown_class.json");
    Node* gizmo = root->getChildByName("gizmo");
    ASSERT_NE(gizmo, nullptr);
    // An unknown class costs the node only its type: name, position and children are still read,
    // down to a real Button inside it.
    EXPECT_STREQ(gizmo->getClassName(), "Widget");
    EXPECT_EQ(gizmo->getPosition(), Vec2(5, 6));
    EXPECT_NE(dynamic_cast<Button*>(gizmo->getChildByName("btnInside")), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(linesWith(log, "Gizmo"), 1);
}

TEST_F(LayoutTest, WrongKindsAreIgnoredAndNumbersClamped) {
    LogCapture log;
    Ref<Widget> root = reader->widgetFromJsonFile("layouts/bad_keys.json");
    EXPECT_EQ(root->getName(), "root");
    // The file gives tag, position and visible in a wrong kind, so -1, (0, 0) and true are the
    // widget's defaults, not values that were read.
    EXPECT_EQ(root->getTag(), -1);
    EXPECT_EQ(root->getPosition(), Vec2(0, 0));
    EXPECT_EQ(root->getContentSize(), Size(100, 50));
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->getOpacity(), 255);
    // Numbers out of range are brought into 0 to 255 and used. Unlike a wrong kind, that adds
    // nothing to the seven lines counted at the end.
    EXPECT_EQ(root->getColor(), Color3B(255, 0, 12));
    // The unusable entry in the children list is skipped and reported, and its neighbours are
    // still built.
    ASSERT_EQ(root->getChildrenCount(), 2u);
    auto* img = root->getChildByName<ImageView>("img");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getTextureName(), "");
    EXPECT_EQ(img->getContentSize(), Size(10, 0));
    auto* txt = root->getChildByName<Text>("txt");
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->getString(), "");
    // tag, position, visible, image, the list entry, text, hAlign
    EXPECT_EQ(linesWith(log, "bad_keys.json"), 7);
}

TEST_F(LayoutTest, MissingFrameIsAnEmptyPictureReportedOnce) {
    // A new name each run: a name is reported once per process.
    static int run = 0;
    // "lt_nowhere1.png" at first, "lt_nowhere2.png" when gtest repeats the test in the same
    // process; a fixed name would log nothing the second time.
    const std::string frame = "lt_nowhere" + std::to_string(++run) + ".png";
    // The raw strings carry the JSON quotes around the name. Each tree asks for the frame twice,
    // once for the ImageView and once for its Button.
    const std::string json = R"({"class": "ImageView", "name": "img", "image": ")" + frame +
                             R"(", "children": [{"class": "Button", "normal": ")" + frame +
                             R"(", "size": [50, 50]}]})";
    LogCapture log;
    Ref<Widget> first = reader->widgetFromJsonString(json, "first");
    Ref<Widget> second = reader->widgetFromJsonString(json, "second");
    // Looks at the second tree, built after the name was already reported: the silence in the log
    // must not change the result.
    auto* img = dynamic_cast<ImageView*>(second.get());
    ASSERT_NE(img, nullptr);
    EXPECT_FALSE(img->hasPicture());
    EXPECT_EQ(img->getVirtualRenderer(), nullptr);
    EXPECT_EQ(img->getContentSize(), Size(0, 0));
    EXPECT_EQ(img->getChildren()[0]->getContentSize(), Size(50, 50));  // a set size stays
    // Four requests, two in each of two trees, leave a single line.
    EXPECT_EQ(linesWith(log, frame), 1);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(LayoutTest, DeepNestingIsCut) {
    std::string json;
    const int depth = LayoutReader::kMaxDepth + 40;
    // Each pass opens an object and its children list, "{}" is the innermost object, and as many
    // "]}" close them, so the text is valid JSON and only its depth is unusual.
    for (int i = 0; i < depth; ++i) json += R"({"name": "n", "children": [)";
    json += "{}";
    for (int i = 0; i < depth; ++i) json += "]}";
    LogCapture log;
    Ref<Widget> root = reader->widgetFromJsonString(json, "deep");
    int levels = 0;
    // Follows the first child down and counts steps, so the root itself is level 0. The text holds
    // kMaxDepth + 40 steps; the lowest 40 must be gone.
    for (Node* n = root.get(); !n->getChildren().empty(); n = n->getChildren()[0].get()) ++levels;
    EXPECT_EQ(levels, LayoutReader::kMaxDepth);
    // The cut is reported once for the whole text, not once for each lost level.
    EXPECT_EQ(linesWith(log, "deep"), 1);
}

}  // namespace
