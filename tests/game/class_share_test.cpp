// Sharing a reached girl from the class level dialog: the three buttons, the
// text of her level with the short link (and the hash tag on Twitter), her
// picture, and what reaches the Java bridge.
#include <string>
#include <vector>

#include "class_fixture.h"
#include "engine/base/file_utils.h"

namespace {

using engine::ui::Button;

// One call of the share sender. In the tests below kind is 0 for the Twitter button, 1 for
// Facebook and 2 for LINE.
struct Shared {
    std::string message;
    int kind;
    std::string image;
};

// Replaces the share sender with one that records into shared_, so a tap on a share button can be
// checked without reaching the bridge.
class ClassShare : public ClassFixture {
protected:
    void SetUp() override {
        ClassFixture::SetUp();
        ClassScene::setShareSender([this](const std::string& message, int kind, const std::string& image) {
            shared_.push_back({message, kind, image});
        });
    }
    void TearDown() override {
        // The sender is static and its lambda holds this fixture's `this`, so it must be cleared
        // before the fixture is destroyed, or a later share would call into a dead object.
        ClassScene::setShareSender(nullptr);
        ClassFixture::TearDown();
    }
    // Class 1 with 10 girls at `level`, the dialog of level `target` open.
    ClassScene* openDialog(int level, int target) {
        store()->setIntegerForKey("reincarnation_cnt", 1);
        // Ten girls are exactly enough for level 3. At level 2 that gives two reached levels, one
        // that can be bought and one that is locked, which covers every kind of target used below.
        own(1, 10, level);
        ClassScene* scene = build();
        if (!scene) return nullptr;
        tap(rowButton(scene, 1, target));
        run(0.2);
        return scene;
    }
    static std::string link(ClassScene* scene) {
        // Read from the scene's own settings, so the expected messages follow the bundled link
        // instead of repeating it.
        return engine::lookup(scene->settings, {"url", "share_link"}).asString();
    }

    // Calls in the order they came; a test that loops has to clear it between rounds.
    std::vector<Shared> shared_;
};

TEST(ClassShareText, OneTextPerLevelWithTheGroupAsAValue) {
    const struct {
        int level;
        const char* text;
    } cases[] = {
        {4, "俺の彼女はおにぎりっ娘なんだ！\nでも現実はうまくいかない…"},
        {3, "俺の彼女はおにぎりっ娘なんだ！\nやばい！妄想が止まらない！！！"},
        {2, "俺の彼女になったおにぎりっ娘！\n擬人化して人間の姿になったんだ。"},
        {1, "俺の彼女になる予定のおにぎりっ娘！\nこれから愛情を注いでいく予定だ。"},
        {0, "俺の彼女になる予定のおにぎりっ娘！\nこれから愛情を注いでいく予定だ。"},
    };
    // Level 0 gets the text of level 1, so a level below the first still yields a full sentence.
    for (const auto& c : cases)
        EXPECT_EQ(ClassScene::shareCharaText(c.level, "おにぎりっ娘"), c.text) << c.level;
    // Percent signs in the group are not directives.
    EXPECT_EQ(ClassScene::shareCharaText(2, "100%の%s%d娘"),
              "俺の彼女になった100%の%s%d娘！\n擬人化して人間の姿になったんだ。");
}

TEST(ClassShareImage, ThePictureOfEveryGirlIsBundledAndNothingElseIsNamed) {
    // This test doesn't use the fixture, so it has to set the search path itself before
    // isFileExist() can find the pictures.
    engine::FileUtils::getInstance()->setSearchPaths({TEST_RESOURCES});
    EXPECT_EQ(ClassScene::shareImagePath(3, 2), "ccbResources/classes/03_lv02_on.png");
    for (int n = 1; n <= 12; ++n)
        for (int l = 1; l <= 4; ++l)
            EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(ClassScene::shareImagePath(n, l)))
                << n << " " << l;
    // The pairs lie just outside classes 1 to 12 and levels 1 to 4, plus one negative pair. Each
    // must give an empty path, not the name of a file that isn't there.
    for (auto [n, l] : {std::pair{0, 1}, {13, 1}, {1, 0}, {1, 5}, {-1, -1}})
        EXPECT_EQ(ClassScene::shareImagePath(n, l), "") << n << " " << l;
}

TEST_F(ClassShare, AReachedGirlsButtonsShareHerTextLinkAndPicture) {
    for (int target : {1, 2}) {
        SCOPED_TRACE(target);
        // Both targets share one fixture; without this the second round would find eight calls
        // where four are expected.
        shared_.clear();
        ClassScene* scene = openDialog(2, target);
        ASSERT_NE(scene, nullptr);
        ASSERT_FALSE(link(scene).empty());
        engine::ui::Widget* panel = scene->imgDialog.get();
        ASSERT_NE(panel, nullptr);

        const struct {
            engine::Weak<Button>& member;
            const char* name;
            const char* texture;
        } buttons[] = {{scene->btnTwitter, "btnTwitter", "twitter.png"},
                       {scene->btnFacebook, "btnFacebook", "facebook.png"},
                       {scene->btnLine, "btnLine", "line.png"}};
        // The row starts at a third of the panel width and each step adds the button's width and
        // 10, cut to whole points each time. A panel 500 wide with buttons 90 wide would give 166,
        // 266 and 366.
        int x = static_cast<int>(panel->getContentSize().width / 3);
        for (const auto& b : buttons) {
            Button* button = b.member.get();
            ASSERT_NE(button, nullptr) << b.name;
            EXPECT_EQ(button->getParent(), panel);
            EXPECT_EQ(button->getName(), b.name);
            EXPECT_EQ(button->getNormalTextureName(), b.texture);
            EXPECT_FLOAT_EQ(button->getPositionX(), static_cast<float>(x)) << b.name;
            EXPECT_FLOAT_EQ(button->getPositionY(), 80);
            x = static_cast<int>(x + button->getContentSize().width + 10);
        }

        // Opening the dialog was a tap too, so the recorder is emptied here and the sound check
        // covers the share taps alone.
        engine::AudioEngine::getInstance()->recorder()->clear();
        for (const auto& b : buttons) tap(b.member.get());
        tap(scene->btnTwitter.get());  // again: a button may be used any number of times
        const std::string text = ClassScene::shareCharaText(target, "おにぎりっ娘");
        const std::string image = engine::format("ccbResources/classes/01_lv%02d_on.png", target);
        // Only Twitter's message gets the hash tag line; the other two end with the space after
        // the link.
        const std::string twitter = text + "\n " + link(scene) + " \n#プルマ2";
        const std::string other = text + "\n " + link(scene) + " ";
        // This must stop the test on a wrong count, because the loop below indexes four entries.
        ASSERT_EQ(shared_.size(), 4u);
        const Shared want[] = {
            {twitter, 0, image}, {other, 1, image}, {other, 2, image}, {twitter, 0, image}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(shared_[i].message, want[i].message) << i;
            EXPECT_EQ(shared_[i].kind, want[i].kind) << i;
            EXPECT_EQ(shared_[i].image, want[i].image) << i;
        }
        // No sound, nothing written, no reward.
        EXPECT_TRUE(engine::AudioEngine::getInstance()->recorder()->callsOf("playEffect").empty());
        EXPECT_EQ(level(1), 2);
        EXPECT_EQ(store()->getIntegerForKey("is_boost", 0), 0);
    }
}

TEST_F(ClassShare, OnlyAReachedLevelHasShareButtons) {
    for (int target : {3, 4}) {  // can be bought; locked
        ClassScene* scene = openDialog(2, target);
        ASSERT_NE(scene, nullptr);
        // Looked up by name in the open panel, so the result reflects what this dialog really
        // contains.
        EXPECT_EQ(scene->imgDialog->getChildByName("btnTwitter"), nullptr) << target;
        EXPECT_EQ(scene->imgDialog->getChildByName("btnLine"), nullptr) << target;
    }
}

TEST_F(ClassShare, WithoutATestSenderTheButtonsCallTheJavaBridge) {
    // Undoes the recorder set in SetUp(), so the taps take the default path to the bridge.
    ClassScene::setShareSender(nullptr);
    ClassScene* scene = openDialog(2, 2);
    ASSERT_NE(scene, nullptr);
    for (Button* b : {scene->btnTwitter.get(), scene->btnFacebook.get(), scene->btnLine.get()}) {
        // A new capture for each button; a shared one would let the first button's log line
        // satisfy the check for the other two.
        engine::LogCapture log;
        tap(b);
        EXPECT_TRUE(log.contains("showShareCharaDialogJava")) << b->getName();
        EXPECT_FALSE(log.contains("unknown share type")) << b->getName();
    }
    // Confirms that the recording sender was really out of use during the three taps.
    EXPECT_TRUE(shared_.empty());
}

}  // namespace
