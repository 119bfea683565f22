// The base layer of every scene.
//
// Every screen is a layer derived from Common. The constructor reads
// GameManager::sceneId and decides what the scene gets: the tab scenes
// (ids 1 to 5) get the sprite sheets and the header with the production
// tick; every scene gets the defence banner, the music rule and its
// notification observers, which the destructor removes again.
//
// Handles: Common keeps no ownership of widgets; the scene graph owns them.
// Every widget handle is an engine::Weak, so it reads null once its widget
// is gone (a closed dialog, a replaced header); check it before use.
//
// Scenes are built by a static factory X::createScene() that makes a fresh
// engine::Scene holding one new, initialised layer. The footer's tabs reach
// the five tab scenes through a registry (setSceneFactory) that each tab
// scene's own file fills, so a tab whose scene is not registered only logs.
//
// The pay-with-points protocol: a detail dialog's points button writes the
// pending members and opens createConfirmDialog(text, kind). Yes posts the
// kind 0.1 s after the tap; the scene's observer re-checks its own state and
// pays with payPoints(price, writes), which flushes points and purchase
// together. No posts nothing. A confirmation is dropped (never posts) when
// the dialog it confirms is closed or replaced or the pending purchase
// changes while it is open.
//
// Raids: the class, shop, records and story tabs run the raid invisibly from
// the stored schedule ("raid_schedule" + "raid_schedule_time"); every timer
// is this layer's, so nothing of a raid or a boost runs after its scene is
// gone, and the next scene resumes from the store. Every re-arm is exactly
// 100 s (rearmRaidTimer).
//
// Files: Common.cpp (construction, text helpers), CommonEconomy, CommonHeader,
// CommonFooter, CommonDialog, CommonBoost, CommonRaid, CommonPrestige,
// CommonPromo; the tutorial in CommonTutorial.cpp and the in-scene scenario
// player in CommonScenario.cpp (with the four touch handlers).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/value.h"
#include "engine/nodes/armature.h"
#include "engine/nodes/label.h"
#include "engine/scene/event_dispatcher.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"

namespace engine {
class AnimationCache;
class SpriteFrameCache;
class UserDefault;
}  // namespace engine

class Common : public engine::Layer {
public:
    // The values of GameManager::sceneId.
    struct scene_id {
        enum type : int { launch = 0, home = 1, chara = 2, shop = 3, record = 4, story = 5, cutscene = 6 };
    };
    // Tags of children that several screens look up.
    struct node_tag {
        enum type : int {
            home_page = 1001,
            class_page = 1002,
            shop_page = 1003,
            record_page = 1004,
            story_page = 1004,
            scenario_layer = 1005,
            speaker_label = 1006,
            arrow = 1500,
            header = 2001,
            footer = 2002,
            amount_label = 2003,
            production_label = 2004,
            dialog = 2005,
            confirm_dialog = 2006,
            dialog_text = 2006,
            dialog_heading = 2007,
            no_chara = 2009,
            dialog_picture = 2010,
            dialog_price = 2011,
            defense_banner = 3000,
            skip_button = 10000,
            love_icon = 12345,
        };
    };
    // Drawing order of the shared children.
    struct z_order {
        enum type : int {
            page = 5,
            bar = 10,
            dialog = 15,
            confirm_dialog = 16,
            scenario_layer = 20,
            overlay = 1500,
            skip_button = 10000,
        };
    };
    // How a raid ended, stored per raid in "beat_off_pattern_%02d".
    struct beatoff_pattern {
        enum type : int { gone_after_attacks = 1, stopped_by_item = 2, beaten_by_taps = 3 };
    };

    const char* getClassName() const override { return "Common"; }

    // ---- text and number helpers ----

    // The game's bitmap font, of every label that makeLabel sets up.
    static constexpr const char* kGameFont = "ccbResources/fonts/plumet.fnt";

    // A left-aligned label without a wrap width. On platform 1 (see
    // GameManager::platform) a bitmap-font label scaled by size / 40, since
    // the game's bitmap fonts are drawn at 40 points; otherwise a TrueType
    // label from the same path at that size.
    static engine::Ref<engine::Label> createWithFont(const std::string& text, const std::string& font,
                                                     int size);

    // A label of the game's font as the screens set one up: anchored,
    // placed, aligned and tinted, wrapped at width (which is then also its
    // content width; 0 for none). The caller adds it where it belongs.
    static engine::Ref<engine::Label> makeLabel(const std::string& text, int size, const engine::Vec2& anchor,
                                                const engine::Vec2& position, engine::TextHAlignment align,
                                                const engine::Color3B& color, float width = 0);

    // Pins the node's top-left corner to the window's top-left.
    static void positionFillDefference(engine::Node* node);

    // Thousands separators, then unit: 1234567 -> "1,234,567". Below 1000
    // (negatives included) the plain digits: -1234 -> "-1234".
    static std::string numberFormat(int64_t n, const std::string& unit);

    // One decimal, rounded; from 1000 on with thousands separators:
    // 1234.96 -> "1,235.0", 999.96 -> "1000.0".
    static std::string numberFormatDouble(double x, const std::string& unit);

    // The leading group of at most four digits and its myriad unit, nothing
    // below it and no rounding: 12345678 -> "1234万". Below 10000 (negatives
    // included) the plain digits.
    static std::string numberFormatMeisu(int64_t n, const std::string& unit);
    // The unit name for k divisions by 10000: 1 "万" ... 17 "無量大数";
    // "" for 0 and for k outside the table.
    static std::string meisuUnitName(int k);

    // Line height of wrapped text of that font size, in single precision:
    // 52 or 51 on platform 1 (bitmap metrics), else 1.3 x size, truncated.
    static int getLineHeight(float size);
    // a x b in single precision, truncated.
    static int getLineHeight(float a, float b);

    // ---- economy (every call reads the save data afresh) ----

    // Recomputes the production rate per second from the girls owned and
    // every factor, writes "fecundity" ("%.6f") and flushes. A factor that
    // the game data lacks counts as 1. Never negative: a damaged negative
    // class count or prestige count counts as 0.
    void updateFecundity();
    // The production-level factor: 1.0, 1.3f, 1.4f, 1.5, 1.7f, 1.8f, 1.9f
    // for levels 1 to 7, 2.0 for any other level.
    static double productionLevelFactor(int level);
    // The lasting bonus of the prestige resets, 1 + 0.1f per reset; a
    // damaged negative count gives none (1.0).
    static double prestigeFactor(int reincarnation);
    // Price in love of the next girl of the class: the first girl's price
    // times 1.15 per girl owned, truncated; saturates at INT64_MAX.
    int64_t getRelease(int classId);
    // Classes 1 to 12 with at least one girl.
    int getReleaseClass();
    // Sum of the evolution levels of those classes.
    int getReleaseCount();
    // Pays the amount from "current_count" and flushes; false (nothing
    // written) when the amount is negative or more than the player holds.
    bool subtractCurrentCount(long long amount);
    // Pays a points price: re-reads the balance; false (nothing written)
    // when the price is negative or the balance is short. Otherwise writes
    // the new balance, runs `writes` (the purchase's own store writes, which
    // must not flush) and flushes once, so points and purchase land together.
    bool payPoints(int price, const std::function<void()>& writes = nullptr);

    // ---- header and the production tick (tab scenes) ----

    // Builds the header from "cocostudio/Header.json" and starts the tick.
    void createNaviBar(int sceneId);
    // Binds the header's ranking button.
    void setNaviButtonEvent();
    // One production tick (every 0.05 s): adds a twentieth of the rate,
    // saves, redraws the header, shows the boost look, posts the records
    // screen's updates, consumes "will_enter_foreground".
    void updateNaviBarLabel(float dt);
    // One step of the production label's pulse while a boost runs (0.5 s).
    void fecundityLabelScalAnimation(float dt);
    // How far left of the header's centre the love icon sits for an amount
    // text of that many letters (UTF-16 units).
    static int loveIconOffset(int letterCount);
    // Places the love icon beside the amount label's current text.
    void placeLoveIcon();

    // ---- footer, badges and the hidden bonus (tab scenes) ----

    // Builds the footer from "cocostudio/Footer.json"; called by each tab
    // scene's set-up.
    void createTabBar(int sceneId);
    // Dims the current tab and clears its badge key, brightens the others,
    // restores the badges.
    void updateTabBar(int sceneId);
    // Adds a badge to every tab whose key is set (argument unused).
    void updateBatch(int unused);
    // Sets the tab's badge key and adds a badge (tabs 1 to 5).
    void addBatch(int tab);
    // Clears the tab's badge key and removes all its badges (tabs 1 to 5).
    void hideBatch(int tab);
    // The badge key of tab 1 to 5 ("tab_batch_home" ...), else "".
    static std::string tabBatchKey(int tab);
    // The tab button of tab 1 to 5, or null.
    engine::ui::Button* tabButton(int tab) const;

    // The five tab handlers (they act when a touch ends on the tab).
    void homeTabEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);
    void charaTabEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);
    void shopTabEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);
    void recordTabEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);
    void storyTabEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);

    // The registry of tab scenes: scene ids 1 to 5 to their createScene().
    // Each tab scene registers itself from its own file; a null function
    // removes the entry.
    using SceneFactory = std::function<engine::Ref<engine::Scene>()>;
    static void setSceneFactory(int sceneId, SceneFactory factory);
    static bool hasSceneFactory(int sceneId);
    // A new scene for the id, or null (with a log line) when none is registered.
    static engine::Ref<engine::Scene> createTabScene(int sceneId);

    // ---- dialogs ----

    // Fades the open dialog (Common::dialog) in over 0.1 s.
    void showDialog();
    // The message dialog: text and a close button ("cocostudio/DialogNormal.json").
    void createNormalDialog(const std::string& message);
    // Clears chargesDialogItem, drops any confirmation, fades the open
    // dialog out over 0.1 s and removes it.
    void hideDialog();
    // Drops any confirmation, fades the open dialog out, then opens the
    // message dialog with the text. chargesDialogItem is kept.
    void hideDialog(const std::string& message);
    // What a close button does: closes the dialog that `member` (one of its
    // widgets) belongs to. The open dialog goes as with hideDialog(); one
    // that a later dialog has displaced from the slot only fades out and
    // goes, leaving the open one alone. Null: hideDialog().
    void hideDialogOf(engine::Node* member);
    // The dialog (a child of this layer) that `member` is part of; null once
    // that dialog is gone.
    engine::Node* dialogOf(engine::Node* member) const;
    // The pay-with-points confirmation over the open dialog (tag 2006, z 16);
    // Yes posts `kind` 0.1 s after the tap. Kinds: "classEvolution",
    // "productionEvolution", "getItem", "getBoost", "defenseHeart",
    // "useCharges".
    void createConfirmDialog(const std::string& message, const std::string& kind);
    // Whether a confirmation is open.
    bool hasConfirmDialog() const;
    // The level-up celebration inside the open detail dialog; the caller
    // made the new heading label and set dialogBusy (cleared after 1.0 s).
    void classEvolution(engine::Label* heading);
    // The not-enough shake of the open detail dialog (0.32 s, price in red).
    void canNotReleased();
    // A small Yes/No dialog; nothing in the game opens it. Yes acts only for
    // kind 7: it closes the dialog and runs reincarnation().
    void createDialog(int kind, const std::string& message);

    // ---- relays of the Java side's reports ----
    static void postShareCallBack();
    static void postVideoNotification();

    // ---- boost countdown and the video reward ----

    // One second of the running boost ("boost_time"); the call that finds 1
    // or less ends it ("is_boost" 0, rate recomputed) and unschedules itself.
    // On the shop it posts "updateBoostLabel" and "updateBoostButton" every
    // call, and "updateChargesDialog" once at the end with a proliferation
    // dialog open. Scheduled every 1 s on this layer, so it ends with the scene.
    void boostItemTimeCount(float dt);
    // Observer of "sim_exp_item_present": adds dialog.movie_gift seconds of
    // production to the amount and the lifetime total (their stored fractions
    // dropped), then shows the gift dialog 0.55 s later.
    void expItemPresentEvent(engine::RefCounted* sender);
    // The gift dialog (replaces any open dialog) showing `gift`, the amount
    // that was credited, truncated.
    void createMovieGiftDialog(double gift);

    // ---- raids on the tab scenes (class, shop, records, story) ----

    // The raid gate: "show_TrueEnding", or neither "boss_battle" nor
    // "reincarnation_possible".
    bool raidAllowed() const;
    // Starts a raid (one-shot timer; argument unused). Nothing when the gate
    // is closed; while a raid runs it only keeps that raid going.
    void addEnemy(float dt);
    // Waits 5.0 to 9.9 s (an action on this layer), then attacks. Nothing
    // when the gate is closed or an attack is already on its way (one attack
    // chain per raid); the attack itself does nothing once "raid_now" is off.
    void moveEnemy(float dt);
    // Arms the next raid exactly 100 s from now: schedules addEnemy once and
    // writes "raid_schedule" = now, "raid_schedule_time" = 100; flushes only
    // when asked. Logs nothing (callers log their own line).
    void rearmRaidTimer(bool flush);
    // The same after a return from the background, except that an addEnemy
    // timer already pending keeps its remaining delay; flushes.
    void rearmRaidAfterReturn();
    // Plays the defence banner (7.2 s).
    void enemyUseItem();
    // Local time as "MM/DD hh:mm".
    static std::string getDateTimeString();
    // Registers the walk animations of the girls and the mould.
    void animationInit();

    // ---- prestige ----

    // The prestige reset; then a new home scene through a 2 s fade.
    void reincarnation();
    // The Yes/No dialogs below replace the open dialog; none opens while the
    // tutorial holds the dialog slot (tutorialHoldsDialogs).
    // The prestige confirmation (Yes runs reincarnation()).
    void createReincarnationDialog(const std::string& heading, const std::string& body,
                                   const std::string& warning);
    // The maker promotion (Yes opens the developer page of the app store).
    void createFernLoopDialog(const std::string& message);
    // The earlier title's promotion (Yes opens its app-details page).
    void createPlumetDialog(const std::string& message);
    // The store page the promotions open: the maker's developer page, or the
    // earlier title's details page; the id comes from the settings, escaped.
    std::string storePageUrl(bool developerPage) const;

    // ---- sharing ----

    // Binds btnTwitter and btnFacebook to send the tagline (type 0 / 1).
    void setShareBtnEvent();
    // The share text of the tagline for type 0 (Twitter) or 1 (Facebook).
    std::string shareText(int type) const;

    // ---- tutorial (CommonTutorial.cpp) ----

    // Builds and shows tutorial dialog `step` (1 to 10) as the open dialog.
    void createTutorialDialog(int step);
    // A tutorial dialog is due: from an OK until the dialog it leads to opens
    // 0.5 s later, and from the start of a game event that opens one (the
    // first release's doors) until it opens.
    bool tutorialStepPending() const { return tutorialStepPending_; }
    // The tutorial holds the dialog slot: a step is due, or one of its
    // dialogs is up and not yet answered. Every other dialog opener refuses
    // meanwhile, so nothing ends up under the tutorial's dialog or takes its
    // place.
    bool tutorialHoldsDialogs() const;
    // A new, unattached pointer arrow rotated by `rotation` degrees; null
    // when its data is missing. Callers add it with tag 1500 at z 1500.
    static engine::Ref<engine::Armature> getArrowAnimation(float rotation);

    // ---- in-scene scenario player (CommonScenario.cpp) ----

    // Opens the scenario layer and runs line 1 of scenario.<klass>.<number>.
    void scenarioStart(int klass, int number);
    // Runs line scenarioLineNo and counts it up.
    void updateScenario();
    // Shows the speaker's name in the name frame.
    void changeSpeaker(const std::string& name);
    // Starts the typewriter for scenarioText.
    void showText();
    // Replaces the text box's content by the whole text.
    void showTextAll();
    // A new skip button with its handler bound (callers add it at z and
    // tag 10000).
    engine::Ref<engine::ui::Button> createSkipButton();
    // Creates touchListener (priority -100, not swallowing) and adds it.
    void addTouchEvent(float dt);
    // Removes touchListener from the dispatcher.
    void removeTouchEvent();

    // ---- touch (the in-scene scenario player's) ----
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // ---- members ----
    engine::UserDefault* store = nullptr;
    engine::ValueMap settings;
    engine::ValueMap classEntry;
    int releasingClass = 0;
    engine::SpriteFrameCache* headFootSheet = nullptr;
    engine::SpriteFrameCache* commonSheet = nullptr;
    engine::SpriteFrameCache* itemIconSheet = nullptr;
    engine::SpriteFrameCache* itemDialogSheet = nullptr;
    engine::SpriteFrameCache* classesSheet = nullptr;
    engine::SpriteFrameCache* classIconSheet = nullptr;
    std::array<engine::SpriteFrameCache*, 12> classDialogSheets{};
    engine::AnimationCache* animations = nullptr;
    engine::Weak<engine::ui::Widget> homePage;
    engine::Weak<engine::ui::Widget> classPage;
    engine::Weak<engine::ui::Widget> shopPage;
    engine::Weak<engine::ui::Widget> recordPage;
    engine::Weak<engine::ui::Widget> storyPage;
    engine::Weak<engine::ui::ScrollView> scrollMain;
    engine::Weak<engine::ui::Widget> productionPanel;
    engine::Weak<engine::ui::Button> btnTwitter;
    engine::Weak<engine::ui::Button> btnFacebook;
    engine::Weak<engine::ui::Button> btnLine;
    engine::Weak<engine::ui::Button> btnRanking;
    engine::Weak<engine::ui::Widget> imgCount;
    engine::Weak<engine::ui::Widget> imgSquare;
    int scenarioClass = 0;
    engine::ValueMap scenarioScript;
    engine::ValueMap scenarioLine;
    engine::ValueMap leftCharacterMap;
    engine::ValueMap rightCharacterMap;
    int scenarioLineNo = 1;
    bool isTyping = false;
    std::string scenarioText;
    engine::Weak<engine::ui::Widget> scenarioLayer;
    engine::Weak<engine::LayerColor> scenarioDimmer;
    engine::Weak<engine::LayerColor> scenarioFade;
    engine::Weak<engine::ui::Widget> imgNameFrame;
    engine::Weak<engine::ui::Widget> imgTextBox;
    bool scenarioFinished = false;
    bool isScenarioPlaying = false;
    bool canTouch = true;
    engine::Weak<engine::EventListenerTouchOneByOne> touchListener;
    engine::Weak<engine::ui::Widget> dialog;
    engine::Weak<engine::ui::Widget> imgDialog;
    engine::Weak<engine::ui::Widget> imgLabel;
    engine::Weak<engine::ui::Button> btnClose;
    engine::Weak<engine::ui::Button> btnYes;
    engine::Weak<engine::ui::Button> btnNo;
    engine::Weak<engine::ui::Button> btnOk;
    bool dialogBusy = false;
    int chargesDialogItem = 0;
    engine::Weak<engine::ui::Button> btnAction;
    engine::Weak<engine::ui::Button> btnHeart;
    engine::ValueMap productionEntry;
    int previousLevel = 0;
    std::string pendingKey;
    int pendingItem = 0;
    int pendingRow = 0;
    int pendingPrice = 0;
    int pendingClass = 0;
    int pendingLevel = 0;
    engine::Weak<engine::ui::Widget> header;
    engine::Weak<engine::ui::Widget> layoutHeader;
    engine::Weak<engine::ui::Button> btnFl;
    engine::Weak<engine::ui::Button> btnApp;
    engine::Weak<engine::ui::Widget> footer;
    engine::Weak<engine::ui::Button> btnHome;
    engine::Weak<engine::ui::Button> btnChara;
    engine::Weak<engine::ui::Button> btnShop;
    engine::Weak<engine::ui::Button> btnRecord;
    engine::Weak<engine::ui::Button> btnRecommend;
    int shopTabTaps = 0;
    engine::Weak<engine::LayerColor> defenseBanner;
    engine::Weak<engine::Label> defenseBannerLabel;

protected:
    Common();
    ~Common() override;

    // The timer half of rearmRaidTimer: arms the scene's raid start once,
    // `seconds` from now, replacing a pending one. Here the tab raid
    // (addEnemy); the home screen, which runs its own visible raid, arms
    // that one instead.
    virtual void armNextRaid(float seconds);

    // A game event has started that opens a tutorial step when it ends (the
    // first release's doors): the step is due from now on.
    void expectTutorialStep() { tutorialStepPending_ = true; }

    // The text at that key path of the game data (empty when missing).
    std::string settingText(std::initializer_list<std::string> path) const;

private:
    // The pending purchase as it stood when a confirmation opened.
    struct PendingOffer {
        std::string key;
        int item = 0, row = 0, price = 0, klass = 0, level = 0, previousLevel = 0;
        engine::ValueMap production;
        bool operator==(const PendingOffer& o) const {
            return key == o.key && item == o.item && row == o.row && price == o.price && klass == o.klass &&
                   level == o.level && previousLevel == o.previousLevel && production == o.production;
        }
    };
    PendingOffer currentOffer() const;
    // Whether the open confirmation still confirms the open dialog's offer.
    bool confirmationIsCurrent() const;
    // Makes the DialogNormal layout the open dialog: `dialog`, imgDialog,
    // btnClose, imgLabel, btnYes and btnNo point into it. Returns the panel.
    engine::ui::Widget* adoptNormalDialog(const engine::Ref<engine::ui::Widget>& root);
    // Removes the open dialog, if any, with its confirmation and charges item.
    void replaceOpenDialog();
    // A tap on the button (none: nothing) plays effect 22, disables it and
    // closes the open dialog.
    void bindHideDialog(engine::ui::Button* button);
    void removeConfirmDialog();
    void watchConfirmDialog(float dt);
    void confirmYes(engine::ui::Button* yes, const std::string& kind);
    void finishConfirmYes(const std::string& kind);
    void confirmNo(engine::ui::Button* no);
    // The message label of the message dialog and the confirmation.
    void addMessageLabel(engine::ui::Widget* panel, const std::string& message);
    // Switches to the tab's scene (tab handlers).
    void switchToTab(int sceneId, engine::ui::Button* tab);
    void countHiddenBonusTap();

    // Raids (CommonRaid.cpp).
    // Arms the raid timer of a tab scene from the stored schedule.
    void armRaidTimer(int sceneId);
    // The attack step at the end of moveEnemy's wait.
    void enemyAttack();
    // Ends a raid: home-tab badge cleared, next raid in 100 s, pattern stored.
    void finishRaid(int pattern);

    // Prestige and promotion dialogs (CommonPrestige.cpp).
    // Loads the Yes/No dialog shape into the dialog members, replacing any
    // open dialog; null when the layout is missing. The caller adds it.
    engine::Ref<engine::ui::Widget> buildYesNoDialog();
    void addDialogLabel(const std::string& text, int size, const engine::Color3B& color, float lineHeight1,
                        float lineHeightOther, const engine::Vec2& position);
    // Yes and No of the Yes/No dialog just built: each answers for the
    // dialog it belongs to, whatever holds the slot by then.
    void bindYesNo(const std::function<void()>& onYes);
    // A promotion named `name` (CommonPromo.cpp): the message; Yes opens storePageUrl.
    void createStorePageDialog(const char* name, bool developerPage, const std::string& message);

    // Tutorial (CommonTutorial.cpp).
    void tutorialOkEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type, int step);
    // Runs `open` after 0.5 s on this layer; the tutorial step is pending
    // until then.
    void openTutorialDialogLater(const std::function<void()>& open);
    // Step 8: the gift of 1500 and the end of the tutorial.
    void tutorialGift();
    void finishTutorial();

    // Scenario player (CommonScenario.cpp).
    // Acts on a line's left or right character command; delay is the wait
    // before actions 1 and 2.
    void characterAction(const engine::ValueMap& command, bool left, float delay);
    void applyGrayout();
    void applyTextBoxFade(const engine::ValueMap& fade);
    void playLineSounds();
    // Touch-ended logic shared by the listener and the skip button.
    void scenarioTouchEnded();
    void skipButtonEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);
    // Fades the layer out, then runs closeScenario().
    void beginCloseScenario();
    // The closing handler: removes the layer, music 1, tutorial step or raid re-arm.
    void closeScenario();
    // Stops the looping effects that the scenario started and has not stopped.
    void stopScenarioLoops();
    engine::Ref<engine::Label> makeScenarioTextLabel();

    // State of the scenario player and the tutorial beyond the public members.
    engine::Weak<engine::Label> scenarioTextLabel_;
    engine::Weak<engine::ui::Button> skipButton_;
    engine::Weak<engine::LayerColor> scenarioVeil_;
    bool scenarioClosing_ = false;
    int tutorialStep_ = 0;
    bool tutorialStepPending_ = false;
    // Handles of the scenario's own looping effects that still sound.
    std::vector<unsigned> scenarioLoops_;
    engine::ValueMap scenarioState_;

    engine::Weak<engine::ui::Widget> confirmDialog_;
    engine::Weak<engine::ui::Widget> confirmedDialog_;
    bool confirmsDialog_ = false;
    PendingOffer confirmedOffer_;
};
