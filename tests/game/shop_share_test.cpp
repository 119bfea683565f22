// The share boost and the review reward.
#include <string>

#include "shop_fixture.h"

namespace {

using engine::ui::Button;
using Tag = Common::node_tag;

class ShopShare : public ShopFixture {
protected:
    // Sends the notification that starts the share boost, so the tests need no real pop-up. The
    // checks right after it run no time, so the shop has to react within the post itself.
    static void postShareClosed() { engine::NotificationCenter::getInstance()->post("startShareBoost"); }
};

TEST_F(ShopShare, TheShareDialogOffersTheBoostAndSharesOnce) {
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    tap(scene->btnShare.get());
    run(0.2);
    ASSERT_TRUE(scene->imgDialog);
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "シェアすると10分間\nラブの生産が2.0倍に！");
    Button* twitter = scene->btnTwitter.get();
    Button* facebook = scene->btnFacebook.get();
    ASSERT_NE(twitter, nullptr);
    ASSERT_NE(facebook, nullptr);
    // One tap must disable both buttons, or a second tap could start another share from the same
    // dialog.
    tap(twitter);
    EXPECT_FALSE(twitter->isEnabled());
    EXPECT_FALSE(facebook->isEnabled());
}

TEST_F(ShopShare, TheClosedPopUpStartsTheShareBoost) {
    // One girl of class 1 makes 1 a second, which the share boost doubles to the 2.000000 expected
    // below.
    store()->setIntegerForKey("class01_count", 1);
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    tap(scene->btnShare.get());
    run(0.2);
    postShareClosed();
    EXPECT_EQ(integer("is_boost"), 99);
    EXPECT_EQ(integer("boost_time"), 600);
    EXPECT_EQ(store()->getStringForKey("fecundity"), "2.000000");
    EXPECT_FALSE(scene->btnShare->isEnabled());
    EXPECT_TRUE(scene->imgBoost->isVisible());
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(boostButton(scene, i)->isEnabled());
    EXPECT_TRUE(scene->isScheduled(&Common::boostItemTimeCount));
    run(0.2);
    EXPECT_EQ(scene->getChildByTag(Tag::dialog), nullptr);  // the share dialog faded away
    run(1.0);
    // 1.2 s have passed since the boost started, so the countdown was called once: 600 becomes
    // 599, shown as 9分59秒.
    EXPECT_EQ(integer("boost_time"), 599);
    EXPECT_EQ(textOf(scene->imgBoost.get(), ShopScene::kTimeTagBase), "9分59秒");
}

// Covers a boost item (2) and the share boost itself (99). The odd time of 321 would reveal a
// restart, which would set it to 600.
TEST_F(ShopShare, ALateReportNeitherReplacesNorRestartsARunningBoost) {
    for (int running : {2, 99}) {
        store()->setIntegerForKey("is_boost", running);
        store()->setIntegerForKey("boost_time", 321);
        ShopScene* scene = build();
        ASSERT_NE(scene, nullptr);
        postShareClosed();
        EXPECT_EQ(integer("is_boost"), running);
        EXPECT_EQ(integer("boost_time"), 321);
    }
}

TEST_F(ShopShare, TheReviewRewardIsGivenOnce) {
    setPoints(3);
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    // The first round pays 10 hearts, 3 + 10 = 13; the second goes through the same dialog and
    // must leave 13, because get_review_item is already stored.
    for (int press = 1; press <= 2; ++press) {
        tap(scene->btnReview.get());
        run(0.2);
        ASSERT_TRUE(scene->imgDialog);
        EXPECT_EQ(dialogText(scene, Tag::dialog_text), "レビューを書いてくれたら\nハートを10個プレゼント！");
        Button* review = dialogButton(scene, "btnReview");
        ASSERT_NE(review, nullptr);
        tap(review);
        // No time runs between the two taps, so the first has to store the flag together with the
        // hearts and not after the fade.
        tap(review);  // during the fade
        EXPECT_EQ(points(), 13) << press;
        EXPECT_TRUE(store()->getBoolForKey("get_review_item"));
        EXPECT_EQ(pointsText(scene), "残り\n13");
        run(0.3);
        // The thanks message follows either way.
        ASSERT_TRUE(scene->imgDialog);
        // imgDialog is read again here because it now holds the thanks message and no longer the
        // review dialog.
        engine::Node* message = scene->imgDialog->findByName("messageLabel");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getDescriptionText(), "応援ありがとう！\n（お礼のハートは1回だけだよ）");
        tap(dialogButton(scene, "btnClose"));
        run(0.2);
    }
}

TEST_F(ShopShare, TheStorePageIsThisAppsDetailsPage) {
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->reviewUrl(), "https://play.google.com/store/apps/details?id=jp.purumabecchi.game");
    // The package id is a query value: it cannot add parameters.
    setSetting(scene->settings, {"url", "app_package"}, engine::Value("a&b=c d"));
    // Encoded, & becomes %26, = becomes %3D and the space %20. A raw & would end the id at "a" and
    // begin a parameter named b.
    EXPECT_EQ(scene->reviewUrl(), "https://play.google.com/store/apps/details?id=a%26b%3Dc%20d");
}

}  // namespace
