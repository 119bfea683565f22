// The store promotions, the share buttons and the Java side's relays.
#include <string>

#include "common_fixture.h"
#include "engine/base/log.h"
#include "engine/nodes/label.h"

namespace {

// Checks the two promotion dialogs, the store addresses and share texts built from the layer's
// settings, the share buttons and the two static relays that post notifications. A dialog or
// button is tapped as a player would, and the outward call is recognised by its name in a
// LogCapture, which must therefore exist before the tap. Text expected in the dialogs and shares
// comes partly from the settings, so the checks follow a change of wording there.
const char* const kTagline =
    "「プルマベッチ装置」\nこれがあればこれがあれば食べ物を人間に変えることが出来るらしい…";

class PromoTest : public CommonFixture {
protected:
    // Gives the first label among the panel's children, and an empty string when there is no panel
    // or no label.
    static std::string messageOf(TestLayer* layer) {
        engine::ui::Widget* panel = layer->imgDialog.get();
        if (!panel) return "";
        for (const auto& child : panel->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child.get())) return label->getString();
        return "";
    }
    static void setSetting(TestLayer* layer, const char* section, const char* key, const std::string& value) {
        // The section is copied out, changed and stored back whole, so its other keys keep their
        // values.
        engine::ValueMap map = layer->settings[section].asValueMap();
        map[key] = engine::Value(value);
        layer->settings[section] = engine::Value(map);
    }
};

TEST_F(PromoTest, HeaderButtonOpensTheMakerDialog) {
    TestLayer* layer = runScene(Common::scene_id::shop);
    ASSERT_TRUE(layer->btnFl);
    tap(layer->btnFl.get());
    engine::Node* dialog = layer->getChildByTag(Common::node_tag::dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "fernLoopDialog");
    EXPECT_EQ(messageOf(layer), engine::lookup(layer->settings, {"dialog", "fernLoop"}).asString());
    EXPECT_FALSE(layer->btnClose->isVisible());

    // Started once the dialog is open, so the logged call can come from nothing but the Yes.
    engine::LogCapture log;
    clearSounds();
    tap(layer->btnYes.get());
    EXPECT_EQ(effectCount(21), 1);
    EXPECT_TRUE(log.contains("showOpenUrl"));
    stepMicros(150000);
    EXPECT_EQ(layer->getChildByTag(Common::node_tag::dialog), nullptr);
}

TEST_F(PromoTest, EarlierTitleDialogAndItsNo) {
    TestLayer* layer = runScene(Common::scene_id::shop);
    layer->createPlumetDialog("前作");
    EXPECT_EQ(layer->getChildByTag(Common::node_tag::dialog)->getName(), "plumetDialog");
    EXPECT_EQ(messageOf(layer), "前作");
    engine::LogCapture log;
    clearSounds();
    tap(layer->btnNo.get());
    EXPECT_EQ(effectCount(22), 1);
    EXPECT_FALSE(log.contains("showOpenUrl"));
}

TEST_F(PromoTest, StorePagesFromTheSettingsWithTheIdEscaped) {
    TestLayer* layer = runScene(Common::scene_id::shop);
    // The base already ends in a slash, and the expected address has just one before "store". The
    // flag picks the developer page or the page of a single title.
    setSetting(layer, "url", "store", "https://store.example/");
    setSetting(layer, "url", "developer_id", "Fern Loop");
    // Characters with a meaning in an address are put in on purpose. Unescaped, the & would start
    // a new parameter and the # would cut off the rest of the id.
    setSetting(layer, "url", "plumet_package", "jp.a.b&x=1#y");
    EXPECT_EQ(layer->storePageUrl(true), "https://store.example/store/apps/developer?id=Fern%20Loop");
    EXPECT_EQ(layer->storePageUrl(false), "https://store.example/store/apps/details?id=jp.a.b%26x%3D1%23y");
}

TEST_F(PromoTest, ShareTextsAndButtonsThatAnswerOnce) {
    TestLayer* layer = runScene(Common::scene_id::shop);
    const std::string link = engine::lookup(layer->settings, {"url", "share_link"}).asString();
    // With an empty link the comparisons below could pass without showing that an address is
    // included.
    ASSERT_FALSE(link.empty());
    // Text 0 adds a line with the hash tag; text 1 stops at the space after the link.
    EXPECT_EQ(layer->shareText(0), std::string(kTagline) + "\n " + link + " \n#プルマ2");
    EXPECT_EQ(layer->shareText(1), std::string(kTagline) + "\n " + link + " ");

    // Builds a button 100 wide; at x 200 and 400 the two cannot overlap, so a tap reaches one of
    // them. The returned pointer stays valid because the layer holds the button as a child after
    // the local reference ends.
    auto button = [&](const char* name, float x) {
        engine::Ref<engine::ui::Button> b = engine::ui::Button::create();
        b->setContentSize(engine::Size(100, 100));
        b->setPosition(engine::Vec2(x, 500));
        b->setName(name);
        layer->addChild(b, 30);
        return b.get();
    };
    layer->btnTwitter = button("btnTwitter", 200);
    layer->btnFacebook = button("btnFacebook", 400);
    // Called after both members are set, since it is what connects the buttons to the sharing.
    layer->setShareBtnEvent();
    engine::LogCapture log;
    tap(layer->btnFacebook.get());
    // One tap greys out and disables both buttons, not just the tapped one.
    for (engine::ui::Button* b : {layer->btnTwitter.get(), layer->btnFacebook.get()}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->getColor(), engine::Color3B(166, 166, 166));
    }
    EXPECT_TRUE(log.contains("showShareDialogJava"));
    // Emptied so that the last check sees nothing but the tap on the other button.
    log.clear();
    tap(layer->btnTwitter.get());
    EXPECT_FALSE(log.contains("showShareDialogJava"));
}

TEST_F(PromoTest, RelaysPostTheirNotifications) {
    int share = 0, video = 0;
    center()->addObserver(
        this, [&](engine::RefCounted*) { ++share; }, "startShareBoost");
    center()->addObserver(
        this, [&](engine::RefCounted*) { ++video; }, "sim_main_menu_prepare_Ad");
    engine::LogCapture log;
    Common::postShareCallBack();
    Common::postVideoNotification();
    EXPECT_EQ(share, 1);
    EXPECT_EQ(video, 1);
    EXPECT_TRUE(log.contains("share callback"));
    // The observers hold references to the two local counters, so they have to go before the
    // function returns.
    center()->removeAllObservers(this);
}

}  // namespace
