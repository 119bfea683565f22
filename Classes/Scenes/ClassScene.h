// The class screen, tab 2 of the footer: one scrolling page with a heading
// panel, the production items panel and one row of four level buttons per
// class in play.
//
// A level button shows the girl once her level is reached, a cover while the
// level can be bought next, and a question mark while it is out of reach.
// Every level button of an owned class opens the class level dialog, where
// the level is bought with love (at once) or with points (through Common's
// confirmation, applied by the observer of "classEvolution"). The production
// items raise "fecundity_level", the love per tap and the production rate;
// their points purchases arrive as "productionEvolution".
//
// Points purchases are applied only while the offer still stands: the level
// bought must still be the next one and the balance must still cover the
// price (Common::payPoints). While a confirmation is open, the dialog's love
// and points buttons do nothing.
//
// A reached girl's dialog shares her (Twitter, Facebook, LINE) with a text of
// her level, the short link of the settings and her picture, a resource of
// the app. Evolving to level 2 or 4 plays that level's story scene (with
// love only once the tutorial has ended, with points always); the scenario
// player holds the tab raid meanwhile and arms the next one 100 s after it.
#pragma once

#include <functional>
#include <string>

#include "Core/Common.h"
#include "engine/base/ref.h"
#include "engine/base/value.h"
#include "engine/nodes/label.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/widget.h"

class ClassScene : public Common {
public:
    // A new scene holding one set-up ClassScene; empty when the set-up fails.
    static engine::Ref<engine::Scene> createScene();

    ClassScene();
    const char* getClassName() const override { return "ClassScene"; }
    bool init() override;

    // ---- page ----
    void setHeadingLabel();
    // One class row: the four level buttons' states and handlers.
    void setBtnEvent(int classId);
    // Reveals the level just reached and opens the next one when its girl
    // count is met.
    void updateClassIcon(int classId, int level);

    // ---- class level dialog ----
    void createClassListDialog(int classId, int level);
    void setLabelClassListDialog(int classId, int level);
    // Observer of "classEvolution": applies a confirmed points purchase.
    void classHeartEvolution(engine::RefCounted* sender);

    // ---- production items ----
    // The eight production buttons.
    void setBtnEvent();
    void createProductionDialog(int item);
    void setLabelProductionDialog(int item);
    // Reveals the button of a newly reached item of the first row.
    void updateProductionIcon(int item);
    // Observer of "productionEvolution": applies a confirmed points purchase.
    void productionEvolution(engine::RefCounted* sender);

    // ---- sharing a reached girl ----
    // Binds btnTwitter, btnFacebook and btnLine (made by the dialog) to share
    // the girl of that level, named by her class's group text.
    void setShareBtnEvent(int level, const std::string& group, const std::string& imagePath);
    // The girl's share text of a level; the group text is a value, never
    // part of the pattern.
    static std::string shareCharaText(int level, const std::string& group);
    // The message for share kind 0 (Twitter, with the hash tag), 1 (Facebook)
    // or 2 (LINE): the text, then the short link.
    static std::string shareCharaMessage(const std::string& text, int kind, const std::string& link);
    // The girl's picture, "ccbResources/classes/%02d_lv%02d_on.png"; "" (and a
    // log line) outside classes 1 to 12 and levels 1 to 4.
    static std::string shareImagePath(int classId, int level);
    // Where the share buttons send (text, kind, image path); tests replace
    // it. Null restores the Java bridge.
    using ShareSender = std::function<void(const std::string&, int, const std::string&)>;
    static void setShareSender(ShareSender sender);

    // How far the love icon sits left of a centred price line of that many
    // letters (UTF-16 units), before halving: the line's estimated width.
    static int heartIconOffset(int letterCount);

    // The dialog kinds of both dialogs.
    enum DialogType { kReached = 4, kCanBuy = 5, kLocked = 6 };
    // Class level dialog type of level `level` for a class at `classLevel`
    // with `count` girls, the level needing `unlock` girls.
    static int classDialogType(int classLevel, int count, int unlock, int level);

    // The heading panel at the top of the page.
    engine::Weak<engine::ui::Widget> classHeader;

    // Widget tags of this screen.
    static constexpr int kRowTagBase = 5000;
    static constexpr int kPictureTag = 2014;
    static constexpr int kCoverTag = 2015;
    static constexpr int kRowHeight = 193;
    // Where the tutorial's arrows sit: above a level button, under the love
    // button, over the footer's home tab.
    static constexpr float kRowArrowY = 220;
    static constexpr float kLoveArrowDrop = 40;
    static constexpr float kHomeArrowX = 65, kHomeArrowY = 170;

private:
    enum class LevelLook { Reached, Next, Locked };

    // ---- save data and game data ----
    int classLevel(int classId) const;
    int classCount(int classId) const;
    const engine::ValueMap& classLevelEntry(int classId, int level) const;
    // "unlock" of an entry; 0 when absent.
    static int unlockOf(const engine::ValueMap& entry);

    // ---- page helpers ----
    engine::ui::Button* levelButton(int classId, int level) const;
    void setLevelLook(engine::ui::Button* button, int classId, int level, LevelLook look);
    void bindLevelButton(engine::ui::Button* button, int classId, int level);
    engine::ui::Button* productionButton(int row, int index) const;
    void bindProductionButton(engine::ui::Button* button, int item);
    // A sprite of the frame, centred in the widget at z 1 with the tag.
    static engine::Sprite* addCentredSprite(engine::ui::Widget* widget, const std::string& frame, int tag);
    // The picture hidden under a tinted "?" cover on the unlocked box, for
    // revealButton to lift.
    static void addCoveredPicture(engine::ui::Button* button, const std::string& picture);
    // A tutorial arrow on the parent at tag 1500, z 1500; nothing without a
    // parent or the arrow's data.
    static void addTutorialArrow(engine::Node* parent, float rotation, const engine::Vec2& position);
    // Fades the picture in and the cover out over 1 s.
    static void revealButton(engine::ui::Widget* button);

    // ---- dialog helpers ----
    // A fresh Dialog.json, also in `dialog`, with its panel and plate in
    // imgDialog and imgLabel (a missing panel is logged). The caller holds
    // the layout until presentDialog adds it.
    engine::Ref<engine::ui::Widget> openDialogLayout();
    // The close button bound; the layout added to the screen and shown.
    void presentDialog(const engine::Ref<engine::ui::Widget>& root, engine::ui::Widget* panel);
    // The points price on the heart button (number anchored at y `anchorY`),
    // locked while the balance is short; the button shown.
    void showPointsPrice(engine::ui::Button* heart, int price, float anchorY);
    // The love button shown locked, centred on the panel.
    void showLockedLoveButton(engine::ui::Widget* panel);
    // The price line's love icon on the panel, left of the centred line.
    void addHeartIcon(engine::ui::Widget* panel, engine::Label* priceLine, float y,
                      const engine::Vec2& anchor);
    void closeDialogEvent(engine::RefCounted* sender, engine::ui::Widget::TouchEventType type);
    // Love handler of the class dialog.
    void classLoveEvolution(int classId, int level);
    // Points handler of the class dialog (opens the confirmation).
    void classPointsEvolution(int price, int classId, int level);
    // Level written, badge, rate, celebration, reveal: both routes.
    void applyClassLevel(int classId, int level);
    // After an evolution to level 2 or 4: the boss becomes due once every
    // class in play stands at level 4.
    void bossTest();
    // The tutorial's first evolution: the arrows move to the home tab,
    // which opens, and the tutorial advances.
    void finishTutorialEvolution();
    void productionLoveEvolution(int item, int previous, const engine::ValueMap& entry);
    void productionPointsEvolution(int price, int item, int previous, const engine::ValueMap& entry);
    // After an evolution to level 2 or 4: the boss test, then that level's
    // story scene.
    void startLevelStory(int classId, int level);
    // The three share buttons of a reached girl's dialog, at y 80 in the panel.
    void addShareButtons(engine::ui::Widget* panel);
    void hideBuyButtons();
    // Shows the points button as locked (balance short).
    void lockPointsButton();
};
