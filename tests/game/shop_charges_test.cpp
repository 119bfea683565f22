// Proliferation items: the gift at the stored rate, using the last item, a
// tap during the closing fade, buying with points, and the message after a
// boost has ended.
#include <string>

#include "shop_fixture.h"

namespace {

using engine::ui::Button;
using Tag = Common::node_tag;

class ShopCharges : public ShopFixture {
protected:
    ShopScene* openItem(int id) {
        ShopScene* scene = build();
        if (!scene) return nullptr;
        tap(itemButton(scene, id));
        run(0.2);
        return scene;
    }
    static Button* useButton(ShopScene* s) { return dialogButton(s, "btnUse"); }
    static Button* pointsButton(ShopScene* s) { return dialogButton(s, "btnHeart"); }
    static const engine::Color3B& grey() {
        static const engine::Color3B c(166, 166, 166);
        return c;
    }
};

TEST_F(ShopCharges, UsingAnItemAddsItsSecondsOfProduction) {
    // Item 1: 60 seconds. 2.5 a second gives 150; the stored fractions go.
    store()->setStringForKey("fecundity", "2.500000");
    store()->setIntegerForKey("charges01_count", 1);
    ShopScene* scene = openItem(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getChildByTag(ShopScene::kChargesDialogTag), scene->dialog.get());
    EXPECT_EQ(scene->chargesDialogItem, 1);
    EXPECT_EQ(dialogText(scene, Tag::dialog_text),
              "60秒分（1分）の愛情を\nいますぐ受け取れるよ！\nもらえる量：150ラブ\n所持数：1個");
    // Amounts set after the production ticks of the dialog's fade-in.
    setLove("100.750000");
    store()->setStringForKey("total_count", "1000.500000");
    tap(useButton(scene));
    EXPECT_EQ(love(), "250.000000");
    EXPECT_EQ(store()->getStringForKey("total_count"), "1150.000000");
    EXPECT_EQ(integer("charges01_count"), 0);
    EXPECT_EQ(scene->chargesDialogItem, 0);
    run(0.3);
    // The result message replaces the dialog; the count label follows.
    EXPECT_EQ(textOf(panel(scene, "layoutItem"), 2101), "所持数：0");
    ASSERT_TRUE(scene->imgDialog);
    EXPECT_NE(scene->imgDialog->findByName("messageLabel"), nullptr);
}

TEST_F(ShopCharges, ADamagedNegativeRateGivesNothingAndTakesNothing) {
    store()->setStringForKey("fecundity", "-20.000000");
    store()->setIntegerForKey("charges01_count", 1);
    ShopScene* scene = openItem(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dialogText(scene, Tag::dialog_text).find("もらえる量：0ラブ"), std::string::npos);
    setLove("100");
    store()->setStringForKey("total_count", "1000");
    tap(useButton(scene));
    EXPECT_EQ(love(), "100.000000");
    EXPECT_EQ(store()->getStringForKey("total_count"), "1000.000000");
    EXPECT_EQ(integer("charges01_count"), 0);
}

TEST_F(ShopCharges, TheDialogTruncatesTheGiftItShows) {
    // 0.333333 x 60 = 19.99998: 19 is shown.
    store()->setStringForKey("fecundity", "0.333333");
    ShopScene* scene = openItem(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dialogText(scene, Tag::dialog_text).find("もらえる量：19ラブ"), std::string::npos);
    EXPECT_EQ(scene->chargesMessage(4, 2),
              "21,600秒分（360分）の愛情を\nいますぐ受け取れるよ！\nもらえる量：7,199ラブ\n所持数：2個");
}

TEST_F(ShopCharges, TheLastItemIsUsedOnceEvenWhenTappedTwice) {
    store()->setStringForKey("fecundity", "1.000000");
    store()->setIntegerForKey("charges02_count", 1);
    ShopScene* scene = openItem(2);
    ASSERT_NE(scene, nullptr);
    setLove("0");
    Button* use = useButton(scene);
    tap(use);
    tap(use);  // during the closing fade
    EXPECT_EQ(integer("charges02_count"), 0);
    EXPECT_EQ(love(), "600.000000");
    run(0.3);
    EXPECT_EQ(integer("charges02_count"), 0);

    // Reopened with none left: grey and disabled.
    scene = openItem(2);
    EXPECT_FALSE(useButton(scene)->isEnabled());
    EXPECT_EQ(useButton(scene)->getColor(), grey());
}

TEST_F(ShopCharges, PointsBuyAnItemWithExactlyThePriceAndNotWithLess) {
    setPoints(2);  // item 1 costs 2
    ShopScene* scene = openItem(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(useButton(scene)->isEnabled());
    confirm(scene);
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(integer("charges01_count"), 1);
    EXPECT_TRUE(useButton(scene)->isEnabled());
    EXPECT_EQ(useButton(scene)->getColor(), engine::Color3B::WHITE);
    EXPECT_FALSE(pointsButton(scene)->isEnabled());
    EXPECT_EQ(pointsButton(scene)->getColor(), grey());
    EXPECT_NE(dialogText(scene, Tag::dialog_text).find("所持数：1個"), std::string::npos);
    EXPECT_EQ(pointsText(scene), "残り\n00");
    run(0.2);
    EXPECT_EQ(textOf(panel(scene, "layoutItem"), 2101), "所持数：1");

    // The balance falls short between the dialog and Yes.
    setPoints(5);
    scene = openItem(2);  // 5 points
    tap(pointsButton(scene));
    run(0.2);
    setPoints(4);
    tap(confirmButton(scene, "btnYes"));
    run(0.2);
    EXPECT_EQ(points(), 4);
    EXPECT_EQ(integer("charges02_count"), 0);
}

TEST_F(ShopCharges, ABoostEndingWhileTheDialogIsOpenShrinksTheGift) {
    // One girl of class 1 at 1 a second; boost 1 doubles it and ends at the
    // next countdown call.
    store()->setIntegerForKey("class01_count", 1);
    store()->setIntegerForKey("is_boost", 1);
    store()->setIntegerForKey("boost_time", 1);
    store()->setStringForKey("fecundity", "2.000000");
    ShopScene* scene = openItem(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dialogText(scene, Tag::dialog_text).find("もらえる量：120ラブ"), std::string::npos);
    run(1.0);
    EXPECT_EQ(integer("is_boost"), 0);
    EXPECT_NE(dialogText(scene, Tag::dialog_text).find("もらえる量：60ラブ"), std::string::npos);

    // Closed: a later end of a boost changes no dialog, not even the one
    // that is open by then.
    tap(dialogButton(scene, "btnClose"));
    run(0.2);
    EXPECT_EQ(scene->chargesDialogItem, 0);
    tap(boostButton(scene, 1));
    run(0.2);
    const std::string boostText = dialogText(scene, Tag::dialog_text);
    ASSERT_FALSE(boostText.empty());
    store()->setStringForKey("fecundity", "9.000000");
    engine::NotificationCenter::getInstance()->post("updateChargesDialog");
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), boostText);
}

TEST_F(ShopCharges, AnItemUsedWhileABoostRunsGivesTheBoostedGift) {
    store()->setIntegerForKey("class01_count", 1);
    store()->setIntegerForKey("is_boost", 3);  // 5 times
    store()->setIntegerForKey("boost_time", 1000);
    store()->setIntegerForKey("charges01_count", 1);
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    scene->updateFecundity();
    ASSERT_EQ(store()->getStringForKey("fecundity"), "5.000000");
    // Enabled while the boost runs.
    ASSERT_TRUE(itemButton(scene, 1)->isEnabled());
    tap(itemButton(scene, 1));
    run(0.2);
    setLove("0");
    tap(useButton(scene));
    EXPECT_EQ(love(), "300.000000");
}

}  // namespace
