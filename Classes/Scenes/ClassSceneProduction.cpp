// The production items: eight buttons, their dialog, and raising the
// production level with love or with points.
#include <algorithm>
#include <string>

#include "Core/Amount.h"
#include "Core/FindNode.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "Native/GoogleAnalytics.h"
#include "Scenes/ClassScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite.h"

using engine::ui::Button;
using engine::ui::Widget;

namespace {

using TouchType = Widget::TouchEventType;

using find_node::childButton;

}  // namespace

// Buttons are found by name in two steps, and the index starts again in each row: row 2, index 3
// is btnProduction03 inside layoutProduction02, which is item 7 elsewhere in the code. The result
// can be null, so callers test it before use.
Button* ClassScene::productionButton(int row, int index) const {
    Widget* panel = productionPanel.get();
    engine::Node* layout =
        panel ? panel->getChildByName(engine::format("layoutProduction%02d", row)) : nullptr;
    return childButton(layout, engine::format("btnProduction%02d", index));
}

// The item number is captured by value, so each button keeps its own after the loop in setBtnEvent
// has moved on. The scene is captured as a bare pointer and has to outlive the listener. Only
// ENDED opens the dialog; a cancelled touch does nothing.
void ClassScene::bindProductionButton(Button* button, int item) {
    button->addTouchEventListener([this, item](engine::RefCounted*, TouchType type) {
        if (type != TouchType::ENDED) return;
        Sounds::playSE(21);
        createProductionDialog(item);
    });
}

// Reads the player's progress once, so that all eight buttons are judged by the same figures. The
// first row is sorted by production level and tap count into reached, locked or on offer; the
// second row depends on the prestige count alone.
void ClassScene::setBtnEvent() {
    const int64_t taps = amount::readInteger(store->getStringForKey("tap_count", "0"));
    const int level = store->getIntegerForKey("fecundity_level", 1);
    const int prestiges = store->getIntegerForKey("reincarnation", 0);
    const bool tutorialEnd = store->getBoolForKey("tutorial_end", false);

    for (int row = 1; row <= 2; ++row) {
        for (int j = 1; j <= 4; ++j) {
            // The integer division makes row / 2 equal 0 for row 1 and 1 for row 2, so the rows
            // hold items 1 to 4 and 5 to 8: row 2, j = 3 gives 3 + 4 * 1 = 7. This works for these
            // two row numbers only.
            const int item = j + 4 * (row / 2);
            const int unlock =
                unlockOf(engine::lookup(settings, {"production", std::to_string(item)}).asValueMap());
            Button* button = productionButton(row, j);
            if (!button) {
                engine::log("ClassScene: production button %d of row %d is missing", j, row);
                continue;
            }
            if (row == 2) {
                // Second-row items come one per prestige. After two prestiges buttons 1 and 2
                // (items 5 and 6) are dressed and bound, while 3 and 4 stay as the layout made
                // them, without a listener.
                if (prestiges < j) continue;
                addCentredSprite(button, engine::format("%02dupitem_a.png", j), kPictureTag);
                button->loadTextureNormal("box_on.png", engine::ui::TextureResType::PLIST);
                bindProductionButton(button, item);
                if (!tutorialEnd) button->setEnabled(false);
                continue;
            }
            const std::string picture = engine::format("%02dupitem.png", j);
            // This test has to come first: a reached item is shown as reached whatever the tap
            // count says. The level defaults to 1, so item 1 counts as reached in a new game. This
            // is also the one first-row state that stays enabled during the tutorial.
            if (level >= j) {
                engine::log("進化済み");
                addCentredSprite(button, picture, kPictureTag);
                button->loadTextureNormal("box_on.png", engine::ui::TextureResType::PLIST);
            } else if (taps < unlock) {
                engine::log("ロック状態だけど、詳細は見れる");
                button->removeAllChildren();
                addCentredSprite(button, "hatena2.png", kPictureTag);
                if (!tutorialEnd) button->setEnabled(false);
            } else {
                engine::log("アンロック済み");
                button->removeAllChildren();
                // The cover laid over the picture here marks an item on offer;
                // updateProductionIcon looks for it by kCoverTag when the item is obtained.
                addCoveredPicture(button, picture);
                if (!tutorialEnd) button->setEnabled(false);
            }
            // All three first-row states get the listener, so a locked item opens its dialog too.
            // The dialog works the state out again from the store instead of being told it.
            bindProductionButton(button, item);
        }
    }
}

// The order matters: openDialogLayout comes first because imgDialog is read straight after it, the
// labels and pictures are then hung on that panel, and presentDialog shows the result last.
// Without a panel nothing is presented.
void ClassScene::createProductionDialog(int item) {
    engine::Ref<Widget> root = openDialogLayout();
    Widget* panel = imgDialog.get();
    if (!panel) return;

    const int level = store->getIntegerForKey("fecundity_level", 1);
    setLabelProductionDialog(item);

    const engine::Size size = panel->getContentSize();
    const engine::Vec2 at(size.width * 0.5f, size.height * 0.5f + 10);
    // Both the placeholder and the real picture are added at the same spot, standing on their
    // bottom edge, and exactly one is made visible. The hidden one can still be found by its tag.
    engine::Ref<engine::Sprite> placeholder = engine::Sprite::createWithSpriteFrameName("no_chara.png");
    placeholder->setVisible(false);
    placeholder->setAnchorPoint(engine::Vec2(0.5f, 0));
    placeholder->setPosition(at);
    panel->addChild(placeholder, 2, node_tag::no_chara);

    // Items 1 to 4 use their own number; later ones count from 1 again with an "_a" name, capped
    // at 4. Item 3 gives upitem03_on.png, item 7 gives upitem03_a_on.png, and an item 9 would
    // reuse upitem04_a_on.png.
    const std::string frame = item <= 4 ? engine::format("upitem%02d_on.png", item)
                                        : engine::format("upitem%02d_a_on.png", item - 4 > 4 ? 4 : item - 4);
    engine::Ref<engine::Sprite> picture = engine::Sprite::createWithSpriteFrameName(frame);
    picture->setVisible(false);
    picture->setAnchorPoint(engine::Vec2(0.5f, 0));
    picture->setPosition(at);
    if (level < item)
        placeholder->setVisible(true);
    else
        picture->setVisible(true);
    panel->addChild(picture, 2, node_tag::dialog_picture);
    presentDialog(root, panel);
}

// Works in two stages. The item's state first picks the texts and arms the buttons; the labels are
// then built from whichever texts were filled in. It writes to imgDialog, so the dialog layout
// must already be open.
void ClassScene::setLabelProductionDialog(int item) {
    Widget* panel = imgDialog.get();
    if (!panel) return;
    const engine::Size size = panel->getContentSize();
    const int64_t taps = amount::readInteger(store->getStringForKey("tap_count", "0"));
    const int level = store->getIntegerForKey("fecundity_level", 1);
    const engine::ValueMap entry =
        engine::lookup(settings, {"production", std::to_string(item)}).asValueMap();
    const int unlock = unlockOf(entry);
    // Reached wins over the tap count, and a tap count equal to the threshold is enough. At level
    // 2 with 400 taps, item 2 is kReached, item 3 with a threshold of 400 is kCanBuy, and item 4
    // with a threshold of 900 is kLocked.
    const int type = level >= item ? kReached : taps < unlock ? kLocked : kCanBuy;
    btnHeart = childButton(panel, "btnHeart");
    // Hidden for all states first; only the kCanBuy branch goes on to give this button a price and
    // a listener.
    if (Button* heart = btnHeart.get()) heart->setVisible(false);

    std::string title, priceLine, description;
    if (type == kReached) {
        title = engine::lookup(entry, {"name"}).asString();
        description = formatText(engine::lookup(entry, {"dialog_text"}).asString(), {0});
    } else if (type == kCanBuy) {
        title = settingText({"classes", "unknow"});
        // The love price shown comes from the same "release" entry that productionLoveEvolution
        // reads when it takes the love, so both must keep using that key.
        const int64_t release = amount::readInteger(engine::lookup(entry, {"release"}).asString());
        priceLine = formatText(settingText({"production", "dialog_text1"}),
                               {numberFormat(release, settingText({"common", "unit"}))});
        btnAction = childButton(panel, "btnPowerUp");
        if (Button* love = btnAction.get()) {
            // The level and a copy of the entry travel with the listener, since both are locals
            // that end with this method. The level captured here arrives as "previous" and decides
            // how many covers are lifted.
            love->addTouchEventListener([this, item, level, entry](engine::RefCounted*, TouchType t) {
                if (t == TouchType::ENDED) productionLoveEvolution(item, level, entry);
            });
            love->setVisible(true);
        }
        const int price = engine::lookup(entry, {"price"}).asInt();
        if (Button* heart = btnHeart.get()) {
            showPointsPrice(heart, price, 0.75f);
            heart->addTouchEventListener([this, price, item, level, entry](engine::RefCounted*, TouchType t) {
                if (t == TouchType::ENDED) productionPointsEvolution(price, item, level, entry);
            });
        }
    } else {
        title = settingText({"classes", "unknow"});
        priceLine = formatText(settingText({"production", "dialog_text2"}), {unlock});
        showLockedLoveButton(panel);
    }

    if (Widget* plate = imgLabel.get()) {
        const engine::Size ps = plate->getContentSize();
        engine::Ref<engine::Label> heading =
            makeLabel(title, 25, {0.5f, 0.5f}, {ps.width * 0.5f, ps.height * 0.5f - 5},
                      engine::TextHAlignment::CENTER, engine::Color3B::WHITE, ps.width);
        plate->addChild(heading, 2, node_tag::dialog_text);
    }

    // A price line and a description never appear together. The heart icon goes only with kCanBuy,
    // because the locked line states a number of taps, not a price in love.
    if (!priceLine.empty()) {
        engine::Ref<engine::Label> line =
            makeLabel(priceLine, 25, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.5f - 95},
                      engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width);
        panel->addChild(line, 2, node_tag::dialog_price);
        if (type == kCanBuy) addHeartIcon(panel, line, size.height * 0.5f - 95, engine::Vec2(1, 0));
    } else if (!description.empty()) {
        // Anchored at its top edge, the text grows downwards from 70 points below the centre. On a
        // panel 600 high it starts at y = 230, however many lines it has, and so keeps clear of
        // the picture above.
        engine::Ref<engine::Label> text =
            makeLabel(description, 25, {0.5f, 1}, {size.width * 0.5f, size.height * 0.5f - 70},
                      engine::TextHAlignment::CENTER, engine::Color3B::BLACK, size.width);
        text->setLineHeight(static_cast<float>(getLineHeight(25) + 4));
        panel->addChild(text, 2, node_tag::dialog_text);
    }
}

// Searches row 1 only, where the item number and the column number are the same.
void ClassScene::updateProductionIcon(int item) {
    Button* button = productionButton(1, item);
    if (!button) return;
    // Only an item that was offered has a cover to lift.
    if (!button->getChildByTag(kCoverTag)) {
        engine::log("ClassScene: production item %d has no cover to reveal", item);
        return;
    }
    revealButton(button);
}

// Pays with love straight away, without a confirm dialog. The busy flag is raised before the
// payment, so a second touch is turned away by the guard instead of paying again; nothing in this
// method lowers it.
void ClassScene::productionLoveEvolution(int item, int previous, const engine::ValueMap& entry) {
    if (dialogBusy || hasConfirmDialog()) return;
    Sounds::playSE(21);
    dialogBusy = true;
    // The love is taken before the level is written. When the subtraction is refused, the method
    // leaves with the stored level, the buttons and the icons unchanged.
    if (!subtractCurrentCount(amount::readInteger(engine::lookup(entry, {"release"}).asString()))) {
        canNotReleased();
        return;
    }
    hideBuyButtons();
    store->setIntegerForKey("fecundity_level", item);
    store->flush();
    classEvolution(createWithFont(engine::lookup(entry, {"name"}).asString(), kGameFont, 25));
    // An offer may skip levels, so the covers of the items in between are lifted too. From level 1
    // to item 3 the loop handles 3, then 2, and stops before 1.
    for (int i = item; i > std::max(previous, 0); --i) updateProductionIcon(i);
    updateFecundity();
    ext::GoogleAnalytics::trackEvent("RESULT", engine::format("扉%d", item), "通常開放", 0);
}

// Nothing is paid here. The confirm dialog is given only the name of its handler, so the offer is
// parked in members, where productionEvolution picks it up. A later offer overwrites them.
void ClassScene::productionPointsEvolution(int price, int item, int previous, const engine::ValueMap& entry) {
    if (dialogBusy || hasConfirmDialog()) return;
    Sounds::playSE(21);
    productionEntry = entry;
    previousLevel = previous;
    pendingLevel = item;
    pendingPrice = price;
    createConfirmDialog(settingText({"dialog", "heart_confirm"}), "productionEvolution");
}

void ClassScene::productionEvolution(engine::RefCounted*) {
    const int item = pendingLevel;
    const int previous = previousLevel;
    // The offer must still stand: the production level is still the one the
    // dialog was opened at, below the item.
    const int level = store->getIntegerForKey("fecundity_level", 1);
    // If the dialog was opened at level 2 for item 3 and the level has become 3 since, this stops
    // before any points are spent.
    if (level != previous || item <= level) {
        engine::log("productionEvolution: production level %d, item %d is no longer offered", level, item);
        return;
    }
    // The new level is written by the callback handed to payPoints, not after the call. The
    // callback captures locals by reference, so it may only run while this method is still active.
    if (!payPoints(pendingPrice, [&] { store->setIntegerForKey("fecundity_level", item); })) {
        lockPointsButton();
        return;
    }
    // Raised only after the payment went through, so a refused payment does not make the guard
    // block the love button.
    dialogBusy = true;
    hideBuyButtons();
    classEvolution(createWithFont(engine::lookup(productionEntry, {"name"}).asString(), kGameFont, 25));
    for (int i = item; i > std::max(previous, 0); --i) updateProductionIcon(i);
    updateFecundity();
    ext::GoogleAnalytics::trackEvent("RESULT", engine::format("扉%d", item), "ハート開放", 0);
}
