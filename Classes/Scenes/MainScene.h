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
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sprite.h"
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

    // Tag of the rising "+" label on the device picture.
    static constexpr int kTapLabelTag = 4230;

    // ---- members ----
    engine::Weak<engine::Node> enemyGauge;
    engine::Weak<engine::Node> bossGauge;
    engine::Weak<engine::ui::Button> tapButton;
    engine::Weak<engine::Sprite> deviceImage;
    engine::Weak<engine::Sprite> defenseBar;
    bool isSwiping = false;

private:
    void deviceTouchEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);
    void stickerTouchEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);
    void classRowTouchEvent(int classNo, bool tutorialRow, engine::ui::Widget::TouchEventType type);
    void releaseTouchEvent(int classNo, int64_t price, engine::ui::Widget::TouchEventType type);
    void oneMoreTouchEvent(int classNo, engine::ui::Widget::TouchEventType type);
    void closeTouchEvent(engine::ui::Widget::TouchEventType type);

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
