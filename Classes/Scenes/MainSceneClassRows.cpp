// The class rows below the square and the class dialog: releasing a class
// (its first girl; the doors slide open) and buying one more girl.
#include <algorithm>
#include <string>

#include "Core/CounterStore.h"
#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "Native/GoogleAnalytics.h"
#include "Scenes/MainScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/armature.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/scroll_view.h"

namespace {

using find_node::childButton;
using find_node::childWidget;
using find_node::labelByTag;

using TouchType = engine::ui::Widget::TouchEventType;

constexpr int kRowLabelSize = 19;
constexpr int kDialogLabelSize = 25;
// Tags of the two heading labels on a row's status plate. placeHeadingLabels sets them, and
// updateClassesLabel finds the labels again by these tags to change their text in place.
constexpr int kHeadingLeftTag = 2012;
constexpr int kHeadingRightTag = 2013;
// The three z values order the children of a row: the doors at 152 cover the status plate at 151
// and its headings, while the button at 153 stays above the doors, so a locked class can still be
// opened from its row.
constexpr int kDoorZ = 152;
constexpr int kButtonZ = 153;
constexpr int kPlateZ = 151;

// Builds the store key of one class value; the number is padded to two digits, so class 3 and
// "count" give "class03_count". A key built without the padding would miss the stored value for
// classes 1 to 9.
std::string classKey(int classNo, const char* suffix) {
    return engine::format("class%02d_%s", classNo, suffix);
}

}  // namespace

// Returns null when the scroll view is gone, the row does not exist or the child is no widget, so
// callers test the result before they use it.
engine::ui::Widget* MainScene::classRow(int classNo) const {
    engine::ui::ScrollView* scroll = scrollMain.get();
    if (!scroll) return nullptr;
    // The scroll view looks in its inner container: not a plain child look-up.
    return dynamic_cast<engine::ui::Widget*>(scroll->getChildByName(engine::format("imgClass%02d", classNo)));
}

// Estimates how far left of the centre the love icon must stand for a price text of this length.
// Each character adds 0.8 to the width, but every fourth one only 0.3: three characters give 2.4,
// four give 2.7, five give 3.5. Ten characters give q = 2, r = 2 and w = 7.0, so k is 175.
int MainScene::priceIconOffset(int letterCount) {
    const int q = letterCount / 4;
    const int r = letterCount % 4;
    const double w = q * 0.3 + (q * 2.4 + r * 0.8);
    // The step width is single precision, as the icon was tuned.
    const int k = static_cast<int>(static_cast<float>(w) * 25.0f);
    // Half the text width, because the label is centred; integer division drops the odd unit, so
    // 175 becomes 87.
    return k / 2;
}

// ---- rows ----

void MainScene::setClassBtnEvent() {
    // The rows are laid out for a height of 1136. On a window 960 high each row moves up by 176;
    // at 1136 nothing moves.
    const float fit = 1136.0f - engine::Director::getInstance()->getWinSize().height;
    // Read once for the whole set-up and handed to the listener of row 1, which keeps this value
    // even if the tutorial ends while the screen is still open.
    const bool tutorialAtSetUp = !store->getBoolForKey("tutorial_end", false);
    // Twelve classes exist, whatever the stored count says.
    const int rows = std::min(store->getIntegerForKey("reincarnation_cnt", 0), 12);
    // Classes are numbered from 1, and a stored count of 0 sets up no row at all.
    for (int i = 1; i <= rows; ++i) {
        engine::ui::Widget* row = classRow(i);
        if (!row) {
            engine::log("home page: no imgClass%02d", i);
            continue;
        }
        // The shift is added to the present position and a stage picture is added further down, so
        // a second run over the same rows would move them again and stack another picture.
        row->setPositionY(row->getPositionY() + fit);

        const int level = store->getIntegerForKey(classKey(i, "level"), 1);
        // Levels 1 to 3 choose the letters a to c, and from level 4 on it is d; a stored level
        // below 1 counts as 1. Class 2 at level 3 therefore uses "stage_lv02c.jpg".
        const char* letter = level <= 1 ? "a" : level == 2 ? "b" : level == 3 ? "c" : "d";
        const std::string stageFrame = engine::format("stage_lv%02d%s.jpg", i, letter);
        engine::log(" ----- %s ------", stageFrame.c_str());
        engine::Ref<engine::Sprite> stage = engine::Sprite::createWithSpriteFrameName(stageFrame);
        stage->setName("stage");
        stage->setAnchorPoint(engine::Vec2(0, 0));
        stage->setPosition(engine::Vec2(0, 0));
        // Added without a z order of its own, so the stage lies at 0, beneath the plate, the doors
        // and the button.
        row->addChild(stage);

        engine::Node* left = row->getChildByName("imgLockLeft");
        engine::Node* right = row->getChildByName("imgLockRight");
        if (left) left->setLocalZOrder(kDoorZ);
        if (right) right->setLocalZOrder(kDoorZ);
        // A class with at least one girl is already released: its doors are hidden at once,
        // without the slide, and its headings are placed. A locked row gets its headings from
        // releaseTouchEvent instead.
        if (store->getIntegerForKey(classKey(i, "count"), 0) > 0) {
            if (left) left->setVisible(false);
            if (right) right->setVisible(false);
            setHeadingLabel(i);
        }

        if (auto* button = childButton(row, "btnLvUp")) {
            button->setLocalZOrder(kButtonZ);
            // Only class 1 can take the tutorial path, and only if the tutorial was still open
            // when the rows were set up.
            const bool tutorialRow = i == 1 && tutorialAtSetUp;
            // The class number and the tutorial flag are captured by value, since the loop
            // variables are gone when the tap comes.
            button->addTouchEventListener([this, i, tutorialRow](engine::RefCounted*, TouchType type) {
                classRowTouchEvent(i, tutorialRow, type);
            });
        }
    }
    // The depth timer runs for as long as the screen does.
    schedule(&MainScene::updateZorder, 0.1f, engine::kRepeatForever, 0.4f);
}

// Decides whether a tap on a row's button may open the class dialog. The tap sound plays only
// after the checks here have passed, so a tap refused by them stays silent.
void MainScene::classRowTouchEvent(int classNo, bool tutorialRow, TouchType type) {
    if (type != TouchType::ENDED) return;
    // Nonzero while the doors of some class are sliding. releaseAnimation looks up its row through
    // this value, so no second release may start and overwrite it.
    if (releasingClass != 0) return;
    if (tutorialRow) {
        const int progress = store->getIntegerForKey("tutorial_progress", 0);
        // At tutorial steps 4 and 5 the row does not react; at the other steps it opens the dialog
        // of class 1.
        if (progress == 4 || progress == 5) return;
        Sounds::playSE(21);
        createClassesDialog(1);
        return;
    }
    // Rows off the tutorial path stay closed until the tutorial has ended. The flag is read from
    // the store at each tap, so they open up without a new set-up.
    if (!store->getBoolForKey("tutorial_end", false)) return;
    Sounds::playSE(21);
    createClassesDialog(classNo);
}

// ---- headings ----

std::string MainScene::headingLeftText(int classNo) {
    const std::string n = std::to_string(classNo);
    const int count = store->getIntegerForKey(classKey(classNo, "count"), 0);
    // The count is read from the store, so a caller that has just changed it must store it before
    // asking for this text.
    return formatText(dataText({"classes", "head_left"}), {dataText({"classes", n, "group"}), count, " "});
}

// Builds the output text of a class: girls times the output of one girl, times the level and item
// multipliers. It reads the count, level and item flag from the store, so it shows what was last
// written there.
std::string MainScene::headingRightText(int classNo) {
    const std::string n = std::to_string(classNo);
    const int count = store->getIntegerForKey(classKey(classNo, "count"), 0);
    const int level = store->getIntegerForKey(classKey(classNo, "level"), 1);
    // Without the class's item the multiplier is 1.0 and leaves the rate as it is.
    const double itemMag = store->getBoolForKey(classKey(classNo, "item"), false)
                               ? engine::lookup(settings, {"item", "class", "mag"}).asDouble()
                               : 1.0;
    // The settings are asked for a multiplier from level 2 on; level 1 uses a plain 1.0.
    const double levelMag =
        level >= 2 ? engine::lookup(settings, {"classes", "mag", std::to_string(level)}).asDouble() : 1.0;
    const double perGirl = engine::lookup(settings, {"classes", n, "fecundity"}).asDouble();
    // With 3 girls at 2.0 each, a level multiplier of 1.5 and an item multiplier of 2.0, the rate
    // is 18.0.
    const double rate = itemMag * (levelMag * (count * perGirl));
    return formatText(dataText({"classes", "head_right"}),
                      {numberFormatDouble(rate, dataText({"common", "unit_power"}))});
}

// Replaces both headings of a row, so it can be called again for the same class without piling up
// labels. It does nothing if the row or its plate is missing.
void MainScene::placeHeadingLabels(int classNo, const std::string& leftText, const std::string& rightText) {
    engine::ui::Widget* row = classRow(classNo);
    engine::Node* plate = row ? row->getChildByName("imgStatus") : nullptr;
    if (!plate) return;
    // Puts the plate below the doors, so headings placed at a release are uncovered as the doors
    // slide apart.
    plate->setLocalZOrder(kPlateZ);
    removeTagged(plate, kHeadingLeftTag);
    removeTagged(plate, kHeadingRightTag);
    const engine::Size size = plate->getContentSize();

    // The left text is anchored at its left end 40 units in from the left edge, the right text at
    // its right end 40 units in from the right edge. Both sit 20 above the middle and grow towards
    // each other.
    engine::Ref<engine::Label> left =
        makeLabel(leftText, kRowLabelSize, {0, 0.5f}, {40, size.height * 0.5f + 20},
                  engine::TextHAlignment::LEFT, engine::Color3B::WHITE, size.width);
    if (left) {
        left->setName("headingLeft");
        plate->addChild(left, 1, kHeadingLeftTag);
    }
    engine::Ref<engine::Label> right =
        makeLabel(rightText, kRowLabelSize, {1, 0.5f}, {size.width - 40, size.height * 0.5f + 20},
                  engine::TextHAlignment::RIGHT, engine::Color3B::WHITE, size.width);
    if (right) {
        right->setName("headingRight");
        plate->addChild(right, 1, kHeadingRightTag);
    }
}

// Builds both headings from the stored values. It serves the set-up of released rows and is the
// fallback when updateClassesLabel does not find both labels.
void MainScene::setHeadingLabel(int classNo) {
    placeHeadingLabels(classNo, headingLeftText(classNo), headingRightText(classNo));
}

// The left text still reads the count from the store, so releaseTouchEvent must have written the 1
// before it calls this.
void MainScene::setClassesLabelHead(int classNo) {
    // Just released: the rate of one girl, without multipliers.
    const double perGirl =
        engine::lookup(settings, {"classes", std::to_string(classNo), "fecundity"}).asDouble();
    const std::string right = formatText(dataText({"classes", "head_right"}),
                                         {numberFormatDouble(perGirl, dataText({"common", "unit_power"}))});
    placeHeadingLabels(classNo, headingLeftText(classNo), right);
}

// ---- the class dialog ----

void MainScene::createClassesDialog(int classNo) {
    if (tutorialHoldsDialogs()) return;
    // One dialog at a time: whatever holds the dialog tag is taken off the layer, including the
    // hidden dialog that a release leaves behind.
    removeTagged(this, node_tag::dialog);

    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile("cocostudio/Dialog.json");
    positionFillDefference(root);
    // The members are set before the labels are built, because setLabelClassesDialog and the label
    // helpers reach the panel and the title plate through them and return early when they are
    // empty.
    dialog = root;
    auto* panel = childWidget(root, "imgDialog");
    imgDialog = panel;
    imgLabel = childWidget(panel, "imgLabel");
    if (!panel) {
        engine::log("cocostudio/Dialog.json: no imgDialog");
        return;
    }

    const int count = store->getIntegerForKey(classKey(classNo, "count"), 0);
    const int level = store->getIntegerForKey(classKey(classNo, "level"), 1);
    // The settings of this class at its present level. setLabelClassesDialog takes the title from
    // here, so this has to be filled before that call.
    classEntry =
        engine::lookup(settings, {"classes", std::to_string(classNo), std::to_string(level)}).asValueMap();

    setLabelClassesDialog(classNo, 0, count);

    const engine::Size size = panel->getContentSize();
    // Both pictures are added and the count decides which one is visible: the placeholder below
    // one girl, the girl from one girl on.
    engine::Ref<engine::Sprite> noGirl = engine::Sprite::createWithSpriteFrameName("no_chara.png");
    noGirl->setName("noChara");
    noGirl->setAnchorPoint(engine::Vec2(0.5f, 0));
    noGirl->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f + 10));
    noGirl->setVisible(count < 1);
    panel->addChild(noGirl, 2, node_tag::no_chara);
    // The picture follows the level as well as the class: class 3 at level 2 uses
    // "03_lv02_on.png".
    engine::Ref<engine::Sprite> girl =
        engine::Sprite::createWithSpriteFrameName(engine::format("%02d_lv%02d_on.png", classNo, level));
    girl->setName("girlPicture");
    girl->setAnchorPoint(engine::Vec2(0.5f, 0));
    girl->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.5f + 20));
    girl->setVisible(count >= 1);
    panel->addChild(girl, 2, node_tag::dialog_picture);

    if (auto* close = childButton(panel, "btnClose")) {
        btnClose = close;
        // The sender is passed on so that closeTouchEvent closes the dialog this button belongs
        // to, which need not be the one the member holds by then.
        close->addTouchEventListener(
            [this](engine::RefCounted* sender, TouchType type) { closeTouchEvent(sender, type); });
    }

    // The dialog goes into the layer only when its contents are complete, and showDialog comes
    // last.
    addChild(root, z_order::dialog, node_tag::dialog);
    showDialog();
}

// Shows the price in the open dialog and is run again after each purchase. The label is replaced
// each time, while the icon is made once and then only moved.
void MainScene::placePriceLabel(int64_t price) {
    engine::ui::Widget* panel = imgDialog.get();
    if (!panel) return;
    const engine::Size size = panel->getContentSize();
    removeTagged(panel, node_tag::dialog_price);
    const std::string text = formatText(dataText({"classes", "dialog_text1"}),
                                        {numberFormat(price, dataText({"common", "unit"}))});
    engine::Ref<engine::Label> label =
        makeLabel(text, kDialogLabelSize, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f - 75},
                  engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width);
    if (!label) return;
    label->setName("priceLabel");
    panel->addChild(label, 2, node_tag::dialog_price);

    engine::Node* icon = panel->getChildByTag(node_tag::love_icon);
    // First call for this dialog: make the icon and tag it, so that the next call finds it instead
    // of adding another.
    if (!icon) {
        engine::Ref<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrameName("love_icon.png");
        sprite->setName("loveIcon");
        // An anchor of 1.3 lies beyond the picture's right edge, so the icon stands wholly to the
        // left of its position with a gap of 0.3 of its width.
        sprite->setAnchorPoint(engine::Vec2(1.3f, 0));
        panel->addChild(sprite);
        sprite->setTag(node_tag::love_icon);
        icon = sprite;
    }
    // The icon is placed on every call because a longer price pushes it further left: ten
    // characters on a panel 600 wide put it at x = 300 - 87 = 213.
    icon->setPosition(
        engine::Vec2(size.width * 0.5f - static_cast<float>(priceIconOffset(label->getStringLength())),
                     size.height * 0.5f - 95));
}

void MainScene::placeCountLabel(int count) {
    engine::ui::Widget* panel = imgDialog.get();
    if (!panel) return;
    const engine::Size size = panel->getContentSize();
    // The dialog title carries the same tag but hangs on the title plate, not on the panel, so
    // this clears the old count label and not the title.
    removeTagged(panel, node_tag::dialog_text);
    engine::Ref<engine::Label> label =
        makeLabel(formatText(dataText({"classes", "dialog_text2"}), {count}), kDialogLabelSize, {0.5f, 0.5f},
                  {size.width * 0.5f, size.height * 0.5f - 115}, engine::TextHAlignment::CENTER,
                  engine::Color3B::BLACK, size.width);
    if (!label) return;
    label->setName("countLabel");
    panel->addChild(label, 2, node_tag::dialog_text);
}

// Fills the dialog for one of two cases, chosen by the count: a locked class gets the release
// button and a placeholder title, an owned one the production button and its name. The second
// parameter is not used.
void MainScene::setLabelClassesDialog(int classNo, int, int count) {
    engine::ui::Widget* panel = imgDialog.get();
    if (!panel) return;
    const float width = panel->getContentSize().width;

    auto* heart = childButton(panel, "btnHeart");
    btnHeart = heart;
    if (heart) heart->setVisible(false);
    // Taken once and handed to the release button, so the player pays the price shown when the
    // dialog was opened. oneMoreTouchEvent asks for the price again at each tap, since that dialog
    // stays open.
    const int64_t price = getRelease(classNo);

    std::string title;
    engine::ui::Button* action = nullptr;
    if (count < 1) {
        action = childButton(panel, "btnRelease");
        title = dataText({"classes", "unknow"});
        if (action) {
            action->addTouchEventListener([this, classNo, price](engine::RefCounted* sender, TouchType type) {
                releaseTouchEvent(classNo, price, type, dynamic_cast<engine::Node*>(sender));
            });
            // The tutorial's first release: point at the button.
            if (!store->getBoolForKey("tutorial_end", false) &&
                store->getIntegerForKey("tutorial_progress", 0) == 2) {
                if (engine::Ref<engine::Armature> arrow = getArrowAnimation(0)) {
                    const engine::Size button = action->getContentSize();
                    // Centred on the button in x; for a button 80 high y is -40, which is below
                    // its lower edge.
                    arrow->setPosition(engine::Vec2(button.width * 0.5f, 40 - button.height));
                    action->addChild(arrow, z_order::overlay, node_tag::arrow);
                }
            }
        }
    } else {
        action = childButton(panel, "btnProduction");
        title = engine::lookup(classEntry, {"name"}).asString();
        if (action)
            action->addTouchEventListener(
                [this, classNo](engine::RefCounted*, TouchType type) { oneMoreTouchEvent(classNo, type); });
    }
    btnAction = action;
    if (action) {
        // Only the button of the chosen case is shown and centred here; the other one is left as
        // the layout has it.
        action->setVisible(true);
        action->setPositionX(width * 0.5f);
    }

    if (engine::ui::Widget* plate = imgLabel.get()) {
        const engine::Size ps = plate->getContentSize();
        engine::Ref<engine::Label> heading =
            makeLabel(title, kDialogLabelSize, {0.5f, 0.5f}, {ps.width * 0.5f, ps.height * 0.5f},
                      engine::TextHAlignment::CENTER, engine::Color3B::WHITE, ps.width);
        if (heading) {
            heading->setName("titleLabel");
            plate->addChild(heading, 2, node_tag::dialog_text);
        }
    }
    placePriceLabel(price);
    // A locked class has no girls to count, so it gets the price label alone.
    if (count >= 1) placeCountLabel(count);
}

// Buys the first girl of a class. The order matters: pay, store the count, start the doors, hide
// the dialog, then refresh the headings and the total output from the stored count.
void MainScene::releaseTouchEvent(int classNo, int64_t price, TouchType type, engine::Node* pressed) {
    if (type != TouchType::ENDED) return;
    // Blocks a second tap while a purchase is being handled, which would otherwise pay twice.
    if (dialogBusy) return;
    Sounds::playSE(21);
    dialogBusy = true;

    // False means the price was not taken, so nothing is stored. dialogBusy remains set on this
    // path; closeTouchEvent clears it when the dialog is closed.
    if (!subtractCurrentCount(price)) {
        canNotReleased();
        return;
    }
    addBatch(2);
    store->setIntegerForKey(classKey(classNo, "count"), 1);
    // Written out before the animation starts, so a game that ends while the doors slide still has
    // the girl that was paid for.
    store->flush();

    // Must be set before releaseAnimation, which finds the row by it, and it keeps the rows from
    // reacting until the doors are open.
    releasingClass = classNo;
    releaseAnimation();

    // The button's own dialog stays in the layer, hidden, until the next one
    // replaces it; another in the slot is not this button's to hide.
    if (engine::Node* own = pressed ? dialogOf(pressed) : dialog.get()) own->setVisible(false);

    setClassesLabelHead(classNo);
    updateFecundity();
    dialogBusy = false;
    ext::GoogleAnalytics::trackEvent("RESULT", engine::format("Class%01d", classNo),
                                     engine::format("Lv%01d", 1), 0);
}

// Slides the two doors 380 units apart in 1.5 seconds. Both moves take the same time, and the left
// door carries the callback that ends the release.
void MainScene::releaseAnimation() {
    Sounds::playSE(25);
    engine::ui::Widget* row = classRow(releasingClass);
    if (!row) return;
    engine::Node* left = row->getChildByName("imgLockLeft");
    engine::Node* right = row->getChildByName("imgLockRight");
    if (right) right->runAction(engine::MoveBy::create(1.5f, engine::Vec2(380, 0)));
    if (!left) return;
    // The tutorial's first release ends in step 3: no other dialog may open
    // while the doors slide, or step 3 would cover it.
    if (!store->getBoolForKey("tutorial_end", false)) expectTutorialStep();
    left->runAction(engine::Sequence::create({
        engine::MoveBy::create(1.5f, engine::Vec2(-380, 0)),
        engine::CallFunc::create([this] {
            Sounds::stopSe(25);
            // After the tutorial the end of the slide simply gives the rows back to the player.
            if (store->getBoolForKey("tutorial_end", false)) {
                releasingClass = 0;
                return;
            }
            // The tutorial's first release: point at the device. The
            // tutorial clears releasingClass later.
            store->setIntegerForKey("tutorial_progress", 3);
            store->flush();
            createTutorialDialog(3);
            engine::ui::Widget* square = imgSquare.get();
            engine::ui::Button* button = tapButton.get();
            if (!square) return;
            // Takes away a pointer that is already there, so two of them cannot blink on the
            // square.
            removeTagged(square, node_tag::arrow);
            engine::Ref<engine::Sprite> pointer = engine::Sprite::createWithSpriteFrameName("yajirushi2.png");
            pointer->setName("devicePointer");
            pointer->setAnchorPoint(engine::Vec2(0, 1));
            // The pointer's upper left corner goes 13 right of and 50 above the tap button's
            // position; without a button it ends up at (13, 50).
            const engine::Vec2 at = button ? button->getPosition() : engine::Vec2::ZERO;
            pointer->setPosition(engine::Vec2(at.x + 13, at.y + 50));
            square->addChild(pointer, z_order::overlay, node_tag::arrow);
            // Fades out for one second and in for one second, over and over, until the pointer is
            // removed.
            pointer->runAction(engine::RepeatForever::create(engine::Sequence::create(
                {engine::FadeTo::create(1.0f, 0), engine::FadeTo::create(1.0f, 255)})));
        }),
    }));
}

// Buys one more girl while the dialog stays open, so it refreshes the labels in place instead of
// closing anything.
void MainScene::oneMoreTouchEvent(int classNo, TouchType type) {
    if (type != TouchType::ENDED) return;
    if (dialogBusy) return;
    Sounds::playSE(21);
    const int64_t price = getRelease(classNo);
    dialogBusy = true;

    if (!subtractCurrentCount(price)) {
        canNotReleased();
        return;
    }
    const int level = store->getIntegerForKey(classKey(classNo, "level"), 1);
    // At the largest int the count stays where it is instead of wrapping to a negative number,
    // which would read as a locked class.
    const int count = common::saturatingAdd(store->getIntegerForKey(classKey(classNo, "count"), 0), 1);
    store->setIntegerForKey(classKey(classNo, "count"), count);
    store->flush();

    // The girl that makes the next evolution level buyable marks the class tab.
    const std::string n = std::to_string(classNo);
    // Tested for equality, so the mark is set by one purchase and not by each later one: with an
    // unlock count of 50 the step from 49 to 50 sets it, the step to 51 does not.
    if (level == 2 && count == engine::lookup(settings, {"classes", n, "3", "unlock"}).asInt())
        addBatch(2);
    else if (level == 3 && count == engine::lookup(settings, {"classes", n, "4", "unlock"}).asInt())
        addBatch(2);

    // Both refreshes come after the new count is stored, since the labels are built from the
    // store.
    updateClassesLabel(classNo);
    updateFecundity();
    dialogBusy = false;
}

// Brings the dialog and the row headings up to date after a purchase. The price is asked for again
// because getRelease is the source of what the next tap will cost.
void MainScene::updateClassesLabel(int classNo) {
    const int count = store->getIntegerForKey(classKey(classNo, "count"), 0);
    placePriceLabel(getRelease(classNo));
    placeCountLabel(count);

    engine::ui::Widget* row = classRow(classNo);
    engine::Node* plate = row ? row->getChildByName("imgStatus") : nullptr;
    if (!plate) return;
    auto* left = labelByTag(plate, kHeadingLeftTag);
    auto* right = labelByTag(plate, kHeadingRightTag);
    // Changing the text keeps the two labels and their places; if either is missing, both are
    // built anew.
    if (left && right) {
        left->setString(headingLeftText(classNo));
        right->setString(headingRightText(classNo));
    } else {
        setHeadingLabel(classNo);
    }
}

void MainScene::closeTouchEvent(engine::RefCounted* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    Sounds::playSE(22);
    // The tapped button and its own dialog, whatever holds the slot by now.
    auto* close = dynamic_cast<engine::ui::Button*>(sender);
    // A second tap on the same button during the closing would otherwise start it again.
    if (close) close->setEnabled(false);
    // Lets the next dialog take purchases again, also after a purchase that could not be paid.
    dialogBusy = false;
    hideDialogOf(close);
}
