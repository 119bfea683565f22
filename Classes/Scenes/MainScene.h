// The home screen, tab 1 of the footer: a scrolling page with the square on
// which the production device stands (a touch beginning on it is one tap)
// and, below it, one row per class in play with the button that opens the
// class dialog (release a class, buy one more girl).
//
// Built by MainScene::createScene after the caller has set
// GameManager::sceneId to 1 (the base layer's constructor reads it). The
// footer's home tab reaches it through Common's scene registry.
//
// Widget handles are weak: the open dialog's members read null once the
// dialog is gone, and every use checks them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "Core/Common.h"
#include "engine/base/ref.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/widget.h"

class MainScene : public Common {
public:
    static engine::Ref<engine::Scene> createScene();
    static engine::Ref<MainScene> create();

    const char* getClassName() const override { return "MainScene"; }
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // ---- the device ----
    // One tap: love, the tap count, the badge, the rising label, the pressed device.
    void __areaTap();
    // Frame names of the device picture at a production level.
    static std::string deviceFrameName(int level);
    static std::string pressedDeviceFrameName(int level);

    // ---- the class rows and the class dialog ----
    void setClassBtnEvent();
    void setHeadingLabel(int classNo);
    void setClassesLabelHead(int classNo);
    void createClassesDialog(int classNo);
    void setLabelClassesDialog(int classNo, int unused, int count);
    void updateClassesLabel(int classNo);
    void releaseAnimation();
    // How far left of the dialog's centre the love icon sits beside a price
    // text of that many letters (UTF-16 units).
    static int priceIconOffset(int letterCount);

    // ---- the square: walking girls and daydreams ----
    void showSquareAnimation();
    void addSquareAnimation();
    void moveSquareAnimation(int classNo, int tag, int pictureLevel);
    void moveOutSquareAnimation(int classNo, int tag, int pictureLevel);
    // Every 0.1 s: depth of the figures by height; the return from the background.
    void updateZorder(float unused);
    // Every 1.5 s: a girl of level 3 or 4 may float up.
    void addCharaMousouAnimation(float unused);

    // ---- raids and the boss ----
    void addEnemyAnimation(float unused);
    void moveEnemyAnimation(float unused);
    void __enemyBeatoff(engine::ui::Button* button, engine::Sprite* mould, beatoff_pattern::type pattern,
                        bool offerVideo);
    void enemyDeathAnimation(bool offerVideo);
    // Whether the random value r wins the video offer at the ad plan's
    // rewarded-video frequency (percent; 0 counts as 60, -99 never).
    static bool videoOfferDrawn(uint32_t r, int frequency);
    void showBossChara();

    // Tag of the rising "+" label on the device picture.
    static constexpr int kTapLabelTag = 4230;
    // Square children.
    static constexpr int kWalkerTagBase = 6000;
    static constexpr int kMouldTag = 9000;
    static constexpr int kMouldDeathTag = 9100;
    static constexpr int kLossLabelTag = 2017;
    static constexpr int kBossTag = 1503;
    // Action tag of the walk and attack animations.
    static constexpr int kWalkActionTag = 2016;
    // Seconds from the end of a raid to the next one.
    static constexpr int kRaidInterval = 100;

    // ---- members ----
    engine::Weak<engine::ProgressTimer> enemyGauge;
    engine::Weak<engine::ProgressTimer> bossGauge;
    engine::Weak<engine::ui::Button> tapButton;
    engine::Weak<engine::Sprite> deviceImage;
    engine::Weak<engine::Sprite> defenseBar;
    bool isSwiping = false;

protected:
    // The base layer's re-arms (the end of an in-scene scenario) arm the
    // home screen's own raid, never the tab raid, which is invisible here.
    void armNextRaid(float seconds) override;

private:
    // ---- square ----
    // A class with at least one girl (drawn at random) and its picture
    // level; false when no girl is owned.
    bool chooseWalkerClass(int& classNo, int& pictureLevel);
    // Starts the walk animation of the class on the node, forever.
    void runWalkAnimation(engine::Node* walker, int classNo, int pictureLevel);
    // The pause after a walk, then another walk or the exit.
    void afterWalk(int classNo, int tag, int pictureLevel);

    // ---- raid ----
    // The raid set-up step: arms the timer or resumes a running raid.
    void armRaidAtSetUp();
    // (Re)arms the raid timer to fire exactly `seconds` from now.
    void armHomeRaidTimer(float seconds);
    void enemyTouchEvent(engine::ui::Button* button, engine::ui::Widget::TouchEventType type);
    void enemyArrived();
    void enemyAttackEnd();
    void bossTouchEvent(engine::ui::Widget::TouchEventType type);
    void startEnding();
    engine::Sprite* mouldOnSquare() const;
    // Whether the mould of the raid in progress still belongs to the stored
    // raid: going to the background ends that raid, and the time away may
    // have started another.
    bool mouldRaidLive() const;
    // Takes away a mould whose raid has ended elsewhere: no further walk,
    // attack or tap of it counts.
    void dropStaleMould();

    // The mould of the raid in progress; the last mould put on the square
    // (also while it fades out).
    engine::Weak<engine::Sprite> mould_;
    engine::Weak<engine::Sprite> mouldShown_;
    engine::Weak<engine::ui::Button> mouldButton_;
    engine::Weak<engine::Node> mouldEffect_;
    engine::Weak<engine::ui::Button> bossButton_;
    engine::Weak<engine::Node> bossFire_;
    // The raid number of the mould in progress and the background count
    // when it came.
    int mouldRaid_ = 0;
    unsigned mouldBackgrounds_ = 0;

    void deviceTouchEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);
    void stickerTouchEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);
    void classRowTouchEvent(int classNo, bool tutorialRow, engine::ui::Widget::TouchEventType type);
    void releaseTouchEvent(int classNo, int64_t price, engine::ui::Widget::TouchEventType type,
                           engine::Node* pressed = nullptr);
    void oneMoreTouchEvent(int classNo, engine::ui::Widget::TouchEventType type);
    void closeTouchEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);

    // The left and right heading texts of an owned class's row.
    std::string headingLeftText(int classNo);
    std::string headingRightText(int classNo);
    // Writes the two heading labels of a row, replacing old ones.
    void placeHeadingLabels(int classNo, const std::string& left, const std::string& right);
    // The dialog's price label and the love icon beside it.
    void placePriceLabel(int64_t price);
    void placeCountLabel(int count);
    engine::ui::Widget* classRow(int classNo) const;
    // Removes the child with that tag when there is one (quietly otherwise).
    static void removeTagged(engine::Node* parent, int tag);
    std::string dataText(std::initializer_list<std::string> path) const;
};
