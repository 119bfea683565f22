// The story tab: its rows, which episode buttons open, the replay slots,
// and what the buttons start.
#include <climits>
#include <string>
#include <vector>

#include "engine/nodes/label.h"
#include "engine/ui/scroll_view.h"
#include "story_fixture.h"

namespace {

// Each test writes the save first and then calls runStory, so the scene is built from that state.
// Buttons are reached by row tag and child name, and looks() condenses the whole grid into one
// string, so a single comparison covers image, icon and visibility together.
class StoryTabTest : public StoryFixture {
protected:
    // Classes 1 to n in play at `level`, p prestige resets.
    static void setUpGame(int n, int p, int level = 1) {
        // The class count and the per-class counts are stored under separate keys and have to
        // agree. Levels are written for all twelve classes, also those not in play, so a level set
        // by an earlier case in the same test does not survive into the next. A test that wants
        // one class at another level must set it after this call.
        store()->setIntegerForKey("reincarnation_cnt", n);
        store()->setIntegerForKey("reincarnation", p);
        for (int c = 1; c <= 12; ++c) {
            store()->setIntegerForKey(engine::format("class%02d_count", c), c <= n ? 1 : 0);
            store()->setIntegerForKey(engine::format("class%02d_level", c), level);
        }
        store()->flush();
    }
    // Button k (1 to 4) of row i.
    static engine::ui::Button* button(StoryScene* s, int row, int k) {
        // A missing row or layout yields null instead of a crash, which lets tests ask for rows
        // that should not exist; looks() prints such a button as "?".
        engine::Node* line = s->scrollMain->getChildByTag(StoryScene::kRowTagBase + row);
        engine::Node* layout = line ? line->getChildByName("layoutClass") : nullptr;
        return layout ? dynamic_cast<engine::ui::Button*>(
                            layout->getChildByName(engine::format("btnClass%02d", k)))
                      : nullptr;
    }
    static bool isOpen(engine::ui::Button* b) {
        // Both signs are required: the lit box image and the icon child. A button with just one of
        // them counts as not open and shows up in looks() as "-".
        return b->getNormalTextureName() == "box_on.png" && b->getChildByTag(StoryScene::kIconTag);
    }
    // The looks of all buttons, row by row: "o" open episode, "-" as the
    // layout draws it, "P"/"E"/"T" the replays, "." hidden.
    static std::string looks(StoryScene* s, int rows) {
        std::string out;
        for (int i = 0; i < rows; ++i) {
            if (i) out += '|';
            for (int k = 1; k <= 4; ++k) {
                engine::ui::Button* b = button(s, i, k);
                // The conditional mixes the button's name with a temporary string, so its result
                // is a temporary too; binding it to a const reference keeps it alive until the end
                // of this pass.
                const std::string& image = b ? b->getNormalTextureName() : std::string();
                if (!b)
                    out += '?';
                else if (!b->isVisible())
                    out += '.';
                else if (isOpen(b))
                    out += 'o';
                else if (image == "prologue_icon.png")
                    out += 'P';
                else if (image == "ending_icon.png")
                    out += 'E';
                else if (image == "ending2_icon.png")
                    out += 'T';
                else
                    out += '-';
            }
        }
        return out;
    }
    static void tapButton(engine::ui::Button* b) {
        // ASSERT_NE returns from this helper alone; the calling test goes on after a null button,
        // with the failure recorded.
        ASSERT_NE(b, nullptr);
        // Bring the row (button, layoutClass, row, inner container, scroll view) into view.
        engine::Node* row = b->getParent()->getParent();
        auto* scroll = dynamic_cast<engine::ui::ScrollView*>(row->getParent()->getParent());
        if (scroll) {
            const float rowY = row->getPositionY();
            const float viewH = scroll->getContentSize().height;
            // Solves innerY + rowY + 96 = viewH / 2, so the point 96 above the row's position
            // lands at the middle of the view. For the row at y 193 the inner container goes to
            // viewH / 2 - 289.
            scroll->setInnerContainerPosition(engine::Vec2(0, viewH * 0.5f - rowY - 96));
        }
        tap(b);
    }
};

// Every class takes two buttons and the three replays follow directly, four buttons to a row.
// Eight classes give 8 x 2 + 3 = 19 buttons, hence five rows with the twentieth button hidden. At
// level 1 no episode is open.
TEST_F(StoryTabTest, ANewGameShowsClosedEpisodesAndTheOpeningsReplay) {
    setUpGame(8, 0);
    StoryScene* s = runStory();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(StoryScene::rowCount(8), 5);
    EXPECT_EQ(looks(s, 5), "----|----|----|----|P--.");
    EXPECT_EQ(s->scrollMain->getChildByTag(StoryScene::kRowTagBase + 5), nullptr);
    EXPECT_TRUE(s->prologuePlaced && s->endingPlaced && s->trueEndingPlaced);
    // Layout: D = 0 on the 1136 window; the status panel above the rows.
    EXPECT_FLOAT_EQ(s->scrollMain->getInnerContainerSize().height, 360 + 193 * 5);
    // The rows take 193 x 5 = 965 and the panel gets the 360 above them, with its position halfway
    // up at 965 + 180 = 1145. Rows run downwards from y 965 for row 0 to 193 for row 4.
    EXPECT_EQ(s->statusPanel->getPosition(), engine::Vec2(0, 193 * 5 + 180));
    EXPECT_EQ(s->scrollMain->getChildByTag(StoryScene::kRowTagBase)->getPosition(), engine::Vec2(0, 193 * 5));
    EXPECT_EQ(s->scrollMain->getChildByTag(StoryScene::kRowTagBase + 4)->getPosition(), engine::Vec2(0, 193));
    EXPECT_NE(s->layoutStatus.get(), nullptr);
    EXPECT_EQ(s->getChildByTag(Common::node_tag::story_page), s->storyPage.get());
    auto* heading = dynamic_cast<engine::Label*>(
        s->statusPanel->getChildByName("heading")->getChildByTag(Common::node_tag::dialog_heading));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->getString(), "ストーリー");
    EXPECT_EQ(s->footer.get() != nullptr, true);

    // A closed episode does nothing.
    clearSounds();
    tapButton(button(s, 0, 1));
    EXPECT_EQ(s->getChildByTag(Common::node_tag::scenario_layer), nullptr);
    EXPECT_EQ(effectCount(21), 0);
}

TEST_F(StoryTabTest, EpisodesOpenByLevelAndPlayTheirScript) {
    setUpGame(8, 0);
    // Row i holds classes 2i + 1 and 2i + 2. Class 3 is therefore row 1, buttons 1 and 2, where
    // level 2 opens just the first; class 5 is row 2, where level 4 opens both.
    store()->setIntegerForKey("class03_level", 2);
    store()->setIntegerForKey("class05_level", 4);
    store()->flush();
    StoryScene* s = runStory();
    EXPECT_EQ(looks(s, 5), "----|o---|oo--|----|P--.");
    engine::Node* icon = button(s, 1, 1)->getChildByTag(StoryScene::kIconTag);
    auto* sprite = dynamic_cast<engine::Sprite*>(icon);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSpriteFrameName(), "03_lv2_on_icon.png");
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(65, 65));
    EXPECT_EQ(icon->getLocalZOrder(), 1);

    clearSounds();
    tapButton(button(s, 1, 1));
    EXPECT_EQ(effectCount(21), 1);
    EXPECT_NE(s->getChildByTag(Common::node_tag::scenario_layer), nullptr);
    EXPECT_EQ(s->scenarioClass, 3);
    // The script is looked up by class and then by level: "3", "2" is the episode whose icon is
    // 03_lv2.
    EXPECT_EQ(s->scenarioScript, engine::lookup(s->settings, {"scenario", "3", "2"}).asValueMap());
}

TEST_F(StoryTabTest, ClassesCarriedOverAPrestigeAreOpen) {
    struct Case {
        int classes, prestige;
        bool trueEnding;
        int rows;
        const char* looks;
    } cases[] = {
        // L = 8: classes 1 to 8 open whatever their level; class 9 by level.
        {9, 1, false, 6, "oooo|oooo|oooo|oooo|--P-|-..."},
        // L = 12: class 12 only once the true ending has been seen.
        {12, 1, false, 7, "oooo|oooo|oooo|oooo|oooo|oo--|P--."},
        {12, 2, true, 7, "oooo|oooo|oooo|oooo|oooo|oooo|P-T."},
    };
    // setUpGame puts every level back to 1, so an open episode here comes from the prestige and
    // not from its level. With nine classes the replays start in the middle of a row: 9 x 2 + 3 =
    // 21 buttons need six rows, and the third replay slot moves to the last one.
    for (const Case& c : cases) {
        setUpGame(c.classes, c.prestige);
        // Written in every case, also when false, because the store keeps its values from one pass
        // to the next.
        store()->setBoolForKey("show_TrueEnding", c.trueEnding);
        store()->flush();
        StoryScene* s = runStory();
        EXPECT_EQ(StoryScene::rowCount(c.classes), c.rows);
        EXPECT_EQ(looks(s, c.rows), c.looks) << c.classes << "/" << c.prestige;
    }
    EXPECT_EQ(StoryScene::carriedClasses(9, 0), 0);
    EXPECT_EQ(StoryScene::carriedClasses(9, 1), 8);
    EXPECT_EQ(StoryScene::carriedClasses(12, 3), 12);
}

// Counts above twelve are treated as twelve: 12 x 2 + 3 = 27 buttons, seven rows. Row 6 must exist
// and row 7 must not. At the other end, INT_MIN gives the same number of rows as 0.
TEST_F(StoryTabTest, ADamagedClassCountShowsTheTwelveClasses) {
    for (int damaged : {INT_MAX, 13}) {
        setUpGame(12, 1);
        store()->setIntegerForKey("reincarnation_cnt", damaged);
        store()->flush();
        StoryScene* s = runStory();
        EXPECT_EQ(StoryScene::rowCount(damaged), 7) << damaged;
        EXPECT_EQ(StoryScene::carriedClasses(damaged, 1), 12) << damaged;
        EXPECT_NE(button(s, 6, 1), nullptr) << damaged;
        EXPECT_EQ(s->scrollMain->getChildByTag(StoryScene::kRowTagBase + 7), nullptr) << damaged;
    }
    EXPECT_EQ(StoryScene::rowCount(INT_MIN), StoryScene::rowCount(0));
}

TEST_F(StoryTabTest, ReplayButtonsStartTheCutScenes) {
    struct Case {
        bool ending, trueEnding;
        const char* lastRow;
        int k;
        const char* scene;
        int type;
    } cases[] = {
        {false, false, "P--.", 1, "Prologue", 0},
        {true, false, "PE-.", 2, "Ending", 1},
        {true, true, "PET.", 3, "Ending", 2},
    };
    for (const Case& c : cases) {
        setUpGame(8, 0);
        store()->setBoolForKey("show_ending", c.ending);
        store()->setBoolForKey("show_TrueEnding", c.trueEnding);
        store()->setBoolForKey("show_prologue", true);
        store()->flush();
        StoryScene* s = runStory();
        // Four rows of four looks, each with its separator, take 20 characters, so the replay row
        // starts at index 20.
        EXPECT_EQ(looks(s, 5).substr(20), c.lastRow);
        clearSounds();
        tapButton(button(s, 4, c.k));
        EXPECT_EQ(effectCount(21), 1) << c.scene;
        EXPECT_EQ(game()->sceneId, 6) << c.scene;
        // The tap leaves the new scene pending; one step makes the transition the running scene,
        // whose duration can then be read. The scene id has already changed at the tap.
        director()->step(1.0f / 60.0f);
        auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
        ASSERT_NE(fade, nullptr) << c.scene;
        EXPECT_FLOAT_EQ(fade->getDuration(), 1.5f);
        run(1.6);
        EXPECT_EQ(runningClass(), c.scene);
        // Null for the Prologue case, so that case's type of 0 is never compared.
        if (auto* e = running<Scenario::Ending>()) {
            EXPECT_EQ(e->endingType, c.type);
            EXPECT_FALSE(e->fromGame);
        }
    }
    // Unseen endings' slots take no tap.
    setUpGame(8, 0);
    // The loop's last case left both endings marked as seen, and setUpGame does not touch these
    // keys.
    store()->setBoolForKey("show_ending", false);
    store()->setBoolForKey("show_TrueEnding", false);
    store()->flush();
    StoryScene* s = runStory();
    clearSounds();
    tapButton(button(s, 4, 2));
    tapButton(button(s, 4, 3));
    EXPECT_EQ(effectCount(21), 0);
    EXPECT_FALSE(director()->hasPendingScene());
}

// Goes through the factory that registerTabScenes set up in the fixture's SetUp, instead of
// calling StoryScene::createScene directly as runStory does.
TEST_F(StoryTabTest, TheFooterReachesTheStoryTab) {
    setUpGame(8, 0);
    EXPECT_TRUE(Common::hasSceneFactory(Common::scene_id::story));
    game()->sceneId = Common::scene_id::story;
    engine::Ref<engine::Scene> scene = Common::createTabScene(Common::scene_id::story);
    ASSERT_NE(scene, nullptr);
    runNow(scene);
    EXPECT_EQ(runningClass(), "StoryScene");
}

}  // namespace
