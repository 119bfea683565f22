// The class level dialog and the evolution with love or with points.
#include <cstdint>
#include <string>

#include "Core/Amount.h"
#include "Core/FindNode.h"
#include "Core/PointManager.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "Native/GoogleAnalytics.h"
#include "Scenes/ClassScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite.h"
#include "engine/ui/layout_reader.h"

using engine::ui::Button;
using engine::ui::Widget;

namespace {

using TouchType = Widget::TouchEventType;

using find_node::childButton;
using find_node::childWidget;

void showLock(Button* button) {
    if (Widget* lock = childWidget(button, "imgLock")) lock->setVisible(true);
}

}  // namespace

int ClassScene::heartIconOffset(int letterCount) {
    const int q = (letterCount - 4) / 4;
    const int r = (letterCount - 4) % 4;
    const double width = q * 0.3 + (q * 2.4 + r * 0.8) + 4;
    const float scaled = static_cast<float>(width) * 25.0f;
    return static_cast<int>(scaled);
}

void ClassScene::addHeartIcon(Widget* panel, engine::Label* priceLine, float y, const engine::Vec2& anchor) {
    const int letters = priceLine->getStringLength();
    const int offset = heartIconOffset(letters);
    engine::log("love icon: letters %d offset %d", letters, offset);
    engine::Ref<engine::Sprite> icon = engine::Sprite::createWithSpriteFrameName("love_icon.png");
    icon->setAnchorPoint(anchor);
    // The price line is centred on the panel, so half its width leads to its left end. The halving
    // is in integers: an offset of 187 moves the icon 93 left of the middle.
    icon->setPosition(engine::Vec2(panel->getContentSize().width * 0.5f - offset / 2, y));
    panel->addChild(icon, 2, node_tag::love_icon);
}

engine::Ref<Widget> ClassScene::openDialogLayout() {
    // Removes a dialog still on the screen first, so that one child at most carries the dialog
    // tag.
    removeChildByTag(node_tag::dialog);
    engine::Ref<Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile("cocostudio/Dialog.json");
    positionFillDefference(root);
    dialog = root;
    Widget* panel = childWidget(root, "imgDialog");
    imgDialog = panel;
    imgLabel = childWidget(panel, "imgLabel");
    if (!panel) engine::log("ClassScene: cocostudio/Dialog.json has no imgDialog");
    return root;
}

void ClassScene::presentDialog(const engine::Ref<Widget>& root, Widget* panel) {
    btnClose = childButton(panel, "btnClose");
    if (Button* close = btnClose.get())
        close->addTouchEventListener(
            [this](engine::RefCounted* sender, TouchType type) { closeDialogEvent(sender, type); });

    addChild(root, z_order::dialog, node_tag::dialog);
    showDialog();
}

void ClassScene::showPointsPrice(Button* heart, int price, float anchorY) {
    const engine::Size hs = heart->getContentSize();
    engine::Ref<engine::Label> points =
        makeLabel(std::to_string(price), 35, {0, anchorY}, {hs.width * 0.5f + 10, hs.height * 0.5f + 3},
                  engine::TextHAlignment::LEFT, engine::Color3B::BLACK, hs.width);
    heart->addChild(points, 2, node_tag::dialog_text);
    // A balance equal to the price is enough: at price 30, a balance of 30 leaves the button
    // usable and 29 locks it.
    if (common::PointManager::getPoint() < price) {
        showLock(heart);
        heart->setEnabled(false);
    }
    heart->setVisible(true);
}

void ClassScene::showLockedLoveButton(Widget* panel) {
    btnAction = childButton(panel, "btnPowerUp");
    if (Button* love = btnAction.get()) {
        showLock(love);
        love->setEnabled(false);
        love->setVisible(true);
        // The points button stays hidden in a locked dialog, so the love button stands alone and
        // moves to the middle.
        love->setPositionX(panel->getContentSize().width * 0.5f);
    }
}

// Builds the whole dialog before presentDialog adds it to the screen. Without a panel it returns
// early, and the layout is released without being shown.
void ClassScene::createClassListDialog(int classId, int level) {
    engine::Ref<Widget> root = openDialogLayout();
    Widget* panel = imgDialog.get();
    if (!panel) return;

    const int current = classLevel(classId);
    // Must be set before setLabelClassListDialog, which takes unlock, name and prices from it. The
    // purchase handlers read it again later, so it has to stay the entry of the level this dialog
    // shows.
    classEntry = classLevelEntry(classId, level);
    setLabelClassListDialog(classId, level);

    const engine::Size size = panel->getContentSize();
    const engine::Vec2 at(size.width * 0.5f, size.height * 0.5f + 10);
    engine::Ref<engine::Sprite> picture =
        engine::Sprite::createWithSpriteFrameName(engine::format("%02d_lv%02d_on.png", classId, level));
    picture->setAnchorPoint(engine::Vec2(0.5f, 0));
    picture->setPosition(at);
    panel->addChild(picture, 2, node_tag::dialog_picture);
    engine::Ref<engine::Sprite> placeholder = engine::Sprite::createWithSpriteFrameName("no_chara.png");
    placeholder->setAnchorPoint(engine::Vec2(0.5f, 0));
    placeholder->setPosition(at);
    panel->addChild(placeholder, 2, node_tag::no_chara);
    // Both sprites share one position and exactly one of them is visible, depending on the stored
    // level and not on the girl count.
    const bool reached = current >= level;
    picture->setVisible(reached);
    placeholder->setVisible(!reached);
    presentDialog(root, panel);
}

// Works out the state anew and fills only the strings that belong to it; the end of the method
// draws those that are not empty. A reached level gets share buttons and a description, a level on
// offer a price, a description and both buy buttons, and a locked one the hint with the needed
// count.
void ClassScene::setLabelClassListDialog(int classId, int level) {
    Widget* panel = imgDialog.get();
    if (!panel) return;
    const engine::Size size = panel->getContentSize();
    const int type = classDialogType(classLevel(classId), classCount(classId), unlockOf(classEntry), level);
    btnHeart = childButton(panel, "btnHeart");
    // Hidden for every state at first; only the branch for a level on offer shows it again,
    // through showPointsPrice.
    if (Button* heart = btnHeart.get()) heart->setVisible(false);

    const std::string firstName = settingText({"classes", std::to_string(classId), "1", "name"});
    const std::string unknown = settingText({"classes", "unknow"});
    // Called only where the text is used. It names the girl by her first level's name, so the name
    // of a level not yet reached stays hidden.
    auto levelText = [&] {
        return formatText(
            settingText({"classes", "dialog_text3"}),
            {firstName, engine::lookup(settings, {"classes", "mag", std::to_string(level)}).asInt(),
             settingText({"common", "unit_power"})});
    };

    std::string title, priceLine, description, lockHint;
    if (type == kReached) {
        // Must come before setShareBtnEvent, which binds the buttons created here.
        addShareButtons(panel);
        setShareBtnEvent(level, settingText({"classes", std::to_string(classId), "group"}),
                         shareImagePath(classId, level));
        title = engine::lookup(classEntry, {"name"}).asString();
        // Level 1 has a text of its own in its entry, filled with 0; the higher levels share one
        // pattern with their "mag" value.
        description = level == 1 ? formatText(engine::lookup(classEntry, {"dialog_text"}).asString(), {0})
                                 : levelText();
    } else if (type == kCanBuy) {
        title = unknown;
        // Read from a string into 64 bits, as love prices may exceed the range of an int.
        const int64_t release = amount::readInteger(engine::lookup(classEntry, {"release"}).asString());
        priceLine = formatText(settingText({"classes", "dialog_text1"}),
                               {numberFormat(release, settingText({"common", "unit"}))});
        description = levelText();

        btnAction = childButton(panel, "btnPowerUp");
        if (Button* love = btnAction.get()) {
            // The tutorial's arrow moves from the row onto the love button.
            if (classId == 1 && level == 2 && !store->getBoolForKey("tutorial_end", false)) {
                if (Button* rowButton = levelButton(1, 2)) rowButton->removeChildByTag(node_tag::arrow);
                const engine::Size ls = love->getContentSize();
                // Places the arrow below the love button: for a button 90 high, y is 40 - 90 =
                // -50, under its lower edge.
                addTutorialArrow(love, 0, engine::Vec2(ls.width * 0.5f, kLoveArrowDrop - ls.height));
            }
            // Unlike the points button, this one is not locked when the balance is short;
            // classLoveEvolution finds that out on the tap and calls canNotReleased.
            love->addTouchEventListener([this, classId, level](engine::RefCounted*, TouchType t) {
                if (t == TouchType::ENDED) classLoveEvolution(classId, level);
            });
            love->setVisible(true);
        }

        const int price = engine::lookup(classEntry, {"price"}).asInt();
        if (Button* heart = btnHeart.get()) {
            showPointsPrice(heart, price, 0.5f);
            // The price is captured when the dialog is built, so the confirmation charges the
            // amount shown on the button.
            heart->addTouchEventListener([this, price, classId, level](engine::RefCounted*, TouchType t) {
                if (t == TouchType::ENDED) classPointsEvolution(price, classId, level);
            });
        }
    } else {
        title = unknown;
        const int64_t unlock = unlockOf(classEntry);
        lockHint = formatText(settingText({"classes", "dialog_text4"}),
                              {firstName, numberFormat(unlock, settingText({"common", "class_unit"}))});
        showLockedLoveButton(panel);
    }

    const int lineHeight = getLineHeight(25) + 4;
    if (Widget* plate = imgLabel.get()) {
        const engine::Size ps = plate->getContentSize();
        engine::Ref<engine::Label> heading =
            makeLabel(title, 25, {0.5f, 0.5f}, {ps.width * 0.5f, ps.height * 0.5f - 5},
                      engine::TextHAlignment::CENTER, engine::Color3B::WHITE, ps.width);
        heading->setLineHeight(static_cast<float>(lineHeight));
        plate->addChild(heading, 2, node_tag::dialog_text);
    }
    engine::log("***** : dialogType[%d] : *****", type);

    auto addText = [&](const std::string& text, const engine::Vec2& anchor, float dy, int tag) {
        engine::Ref<engine::Label> label =
            makeLabel(text, 25, anchor, {size.width * 0.5f, size.height * 0.5f + dy},
                      engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width);
        label->setLineHeight(static_cast<float>(lineHeight));
        panel->addChild(label, 2, tag);
        return label;
    };
    if (!priceLine.empty()) {
        engine::Ref<engine::Label> line =
            addText(priceLine, engine::Vec2(0.5f, 0.5f), -65, node_tag::dialog_price);
        // Uses the same -65 as the price line to stay level with it; the anchor's x of 1 puts the
        // icon's right edge at the line's estimated start.
        addHeartIcon(panel, line, size.height * 0.5f - 65, engine::Vec2(1, 0.25f));
    }
    if (!description.empty()) addText(description, engine::Vec2(0.5f, 0.5f), -100, node_tag::dialog_text);
    // Anchored at its top, so a hint of several lines grows downwards from -65, away from the
    // picture.
    if (!lockHint.empty()) addText(lockHint, engine::Vec2(0.5f, 1), -65, node_tag::dialog_text);
}

void ClassScene::closeDialogEvent(engine::RefCounted* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    Sounds::playSE(22);
    auto* button = dynamic_cast<Button*>(sender);
    // Disabled at once, so a second tap while the dialog is being hidden does not run this again.
    if (button) button->setEnabled(false);
    // Ends the block that a purchase put on the buy handlers.
    dialogBusy = false;
    hideDialogOf(button);
}

void ClassScene::hideBuyButtons() {
    if (Button* love = btnAction.get()) love->setVisible(false);
    if (Button* heart = btnHeart.get()) heart->setVisible(false);
}

void ClassScene::lockPointsButton() {
    if (Button* heart = btnHeart.get()) {
        showLock(heart);
        heart->setEnabled(false);
    }
}

// Pays first and changes the save data only if the payment succeeds. On success dialogBusy stays
// set until the dialog closes, so one dialog cannot buy the same level twice.
void ClassScene::classLoveEvolution(int classId, int level) {
    // While the confirmation is open the level may already be on its way.
    if (dialogBusy || hasConfirmDialog()) return;
    Sounds::playSE(21);
    dialogBusy = true;
    const int64_t price = amount::readInteger(engine::lookup(classEntry, {"release"}).asString());
    if (!subtractCurrentCount(price)) {
        canNotReleased();
        return;
    }
    hideBuyButtons();
    // Stored and flushed before applyClassLevel, so everything that runs from there on already
    // finds the new level in the save data.
    store->setIntegerForKey(engine::format("class%02d_level", classId), level);
    store->flush();
    applyClassLevel(classId, level);

    const bool tutorialEnd = store->getBoolForKey("tutorial_end", false);
    // During the tutorial no story starts here; the step of class 1 to level 2 leads to
    // finishTutorialEvolution instead, so on this route the two never happen together.
    if (tutorialEnd && (level == 2 || level == 4)) {
        engine::log("Lv2&4に進化後シナリオ始まる");
        startLevelStory(classId, level);
    }
    if (classId == 1 && !tutorialEnd && level == 2) finishTutorialEvolution();
    ext::GoogleAnalytics::trackEvent("RESULT", engine::format("Class%01d", classId),
                                     engine::format("Lv%01d", level), 0);
}

// Changes nothing in the save data. It notes the offer in the pending fields, and
// classHeartEvolution reads them once the confirmation posts its notification.
void ClassScene::classPointsEvolution(int price, int classId, int level) {
    if (dialogBusy || hasConfirmDialog()) return;
    Sounds::playSE(21);
    pendingClass = classId;
    pendingLevel = level;
    pendingPrice = price;
    createConfirmDialog(settingText({"dialog", "heart_confirm"}), "classEvolution");
}

void ClassScene::classHeartEvolution(engine::RefCounted*) {
    const int classId = pendingClass;
    const int level = pendingLevel;
    const int price = pendingPrice;
    // Level 1 is refused as well, because a class starts there and it is never on offer.
    if (classId < 1 || classId > 12 || level < 2 || level > 4) {
        engine::log("classHeartEvolution: no class level waits (class %d level %d)", classId, level);
        return;
    }
    // The offer must still stand: the level is still the next one and the
    // balance still covers the price.
    if (classLevel(classId) != level - 1) {
        engine::log("classHeartEvolution: class %d is at level %d, level %d is not the next one", classId,
                    classLevel(classId), level);
        return;
    }
    const std::string levelKey = engine::format("class%02d_level", classId);
    // The level write is handed to payPoints instead of being done here, which ties it to the
    // payment. On false, no reveal, story or tutorial step follows.
    if (!payPoints(price, [&] { store->setIntegerForKey(levelKey, level); })) {
        // The love button may still pay; the points button shows it is short.
        if (Button* love = btnAction.get()) love->setEnabled(true);
        lockPointsButton();
        return;
    }
    // Set only after the payment, so a refused one leaves the love button's handler free to act.
    dialogBusy = true;
    hideBuyButtons();
    applyClassLevel(classId, level);

    if (level == 2 || level == 4) {
        engine::log("周回プレイ毎に変わる??");
        startLevelStory(classId, level);
    }
    // Paying with points advances the tutorial as paying with love does.
    if (!store->getBoolForKey("tutorial_end", false) && classId == 1 && level == 2) finishTutorialEvolution();
    ext::GoogleAnalytics::trackEvent("RESULT", engine::format("Class%01d", classId),
                                     engine::format("Lv%01d", level), 0);
}

// Both callers have stored the level already; this method does not write it. The name for the
// celebration comes from classEntry, and updateClassIcon comes last to lift the cover of the
// bought level.
void ClassScene::applyClassLevel(int classId, int level) {
    if (level == 2) addBatch(scene_id::shop);
    updateFecundity();
    classEvolution(createWithFont(engine::lookup(classEntry, {"name"}).asString(), kGameFont, 25));
    updateClassIcon(classId, level);
}

void ClassScene::bossTest() {
    // Each class in play counts four levels: with three classes getReleaseCount must give exactly
    // 12. The cast makes the product 64 bits wide before the comparison.
    if (static_cast<int64_t>(store->getIntegerForKey("reincarnation_cnt", 0)) * 4 != getReleaseCount())
        return;
    addBatch(scene_id::home);
    store->setBoolForKey("boss_battle", true);
    store->flush();
}

void ClassScene::startLevelStory(int classId, int level) {
    // Runs before the story starts, so a boss that has become due is already flushed to the save
    // data when the scenario takes over.
    bossTest();
    // The scenario player holds this tab's raid until the story closes, then
    // arms the next one 100 s later.
    scenarioStart(classId, level);
}

void ClassScene::addShareButtons(Widget* panel) {
    const struct {
        const char* file;
        const char* name;
        engine::Weak<Button>* member;
    } buttons[] = {{"twitter.png", "btnTwitter", &btnTwitter},
                   {"facebook.png", "btnFacebook", &btnFacebook},
                   {"line.png", "btnLine", &btnLine}};
    // The row begins at a third of the panel's width and each button moves x on by its own width
    // plus 10. On a panel 600 wide with buttons 90 wide, they stand at 200, 300 and 400.
    int x = static_cast<int>(panel->getContentSize().width / 3);
    for (const auto& b : buttons) {
        engine::Ref<Button> button = Button::create(b.file);
        // A button that cannot be created leaves no gap, since x advances only after one was
        // added.
        if (!button) continue;
        button->setName(b.name);
        button->setPosition(engine::Vec2(static_cast<float>(x), 80));
        panel->addChild(button);
        *b.member = button;
        x = static_cast<int>(x + button->getContentSize().width + 10);
    }
}

void ClassScene::finishTutorialEvolution() {
    // The dialog takes this arrow away only when it finds its love button, so one that is still on
    // the row is removed here.
    if (Button* rowButton = levelButton(1, 2)) rowButton->removeChildByTag(node_tag::arrow);
    addTutorialArrow(footer.get(), 180, engine::Vec2(kHomeArrowX, kHomeArrowY));
    if (Button* home = btnHome.get()) home->setEnabled(true);
    // With progress at 6, setBtnEvent no longer points at the next level when the page is built
    // again, as it does so only at 5.
    store->setIntegerForKey("tutorial_progress", 6);
    store->flush();
}
