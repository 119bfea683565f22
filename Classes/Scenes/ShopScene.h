// The shop, tab 3 of the footer: one scrolling page with the head (share,
// review and promotion buttons, the points display), the boosts and
// proliferation items, the defence items and one row of class items per
// four classes in play.
//
// Boosts (ids 1 to 3) and proliferation items (1 to 4) are bought with
// points and used from their dialogs; a used boost runs through Common's
// one-second countdown ("is_boost", "boost_time"). Sharing from the share
// dialog starts the share boost (id 99); the review dialog gives 10 points
// once. Defence items cost love (steeply more per item owned) or points,
// up to "defense_max". A class item multiplies its class's production.
//
// Every points purchase goes through Common's confirmation; its observer
// re-checks what the dialog offered (the item is still wanted, the cap not
// reached) and pays with Common::payPoints, which refuses a balance that
// has fallen short and flushes points and purchase together. While a
// confirmation is open, the dialog's own buttons do nothing. Counts
// saturate: they never overflow and never go below 0.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "Core/Common.h"
#include "engine/base/ref.h"
#include "engine/base/value.h"
#include "engine/nodes/label.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/widget.h"

class ShopScene : public Common {
public:
    // A new scene holding one set-up ShopScene; empty when the set-up fails.
    static engine::Ref<engine::Scene> createScene();

    ShopScene();
    const char* getClassName() const override { return "ShopScene"; }
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // ---- page ----
    // Share and boost buttons from the boost state; item and defence
    // buttons always. Observer of "updateBoostButton".
    void setItemBtnEvent(engine::RefCounted* sender);
    void setHeadingLabel();
    // Names and owned counts of the boosts and items, the defence texts.
    void setOtherLabel();
    // Redraws the points display (argument unused).
    void updatePointLabel(float dt);

    // ---- boosts ----
    void createBoostDialog(int id);
    void setLabelBoostDialog(int id);
    // Observer of "getBoost": a confirmed points purchase.
    void getBoost(engine::RefCounted* sender);
    void updateBoostDialogLabel(int id);
    // The running boost's remaining time, or the static labels when none
    // runs. Observer of "updateBoostLabel".
    void updateBoostLabel(engine::RefCounted* sender);

    // ---- proliferation items ----
    void createChargesDialog(int id);
    // Observer of "useCharges": a confirmed points purchase.
    void getChargesItem(engine::RefCounted* sender);
    // Observer of "updateChargesDialog": the open dialog's gift after a
    // boost has ended.
    void updateChargesDialog(engine::RefCounted* sender);
    // The four owned counts of the items panel (argument unused).
    void updateChargesLabel(float dt);
    // The dialog message of item id with `count` owned, at the stored rate.
    std::string chargesMessage(int id, int count) const;

    // ---- share boost and review reward ----
    void createShareDialog();
    // Observer of "startShareBoost": the share pop-up has closed.
    void startShareBoost(engine::RefCounted* sender);
    void createReviewDialog();
    // The app store's details page of this app.
    std::string reviewUrl() const;

    // ---- defence items ----
    void createDefenseDialog(int form);
    void setLabelDefenseDialog(int form);
    void createDefenseItemNoneDialog();
    // Love price of the next defence item with n owned.
    static int64_t buyItemPay(int n);
    void updateDefenseLabel(int form);
    // Observer of "defenseHeart": a confirmed points purchase.
    void getDefense(engine::RefCounted* sender);

    // ---- class items ----
    // The four class-item buttons of row `row` (classes 4 row + 1 to 4 row + 4).
    void setBtnEvent(int row);
    void createItemDialog(int classId, int row);
    void setLabelItemDialog(int classId, bool owned, int row);
    // Observer of "getItem": a confirmed points purchase.
    void getItem(engine::RefCounted* sender);
    // Fades the bought item's icon in on its grid button.
    void updateItemIcon(int classId, int row);
    // How far left of the centre the price line's love icon sits (doubled).
    static int itemIconOffset(int letterCount);

    // ---- numbers ----
    // Rows of class items for that many classes in play: ceil(n / 4).
    static int shopRows(int reincarnations);
    // A boost's effect time in minutes as whole seconds, truncated and
    // kept within 0 to INT_MAX.
    static int boostSeconds(double minutes);

    engine::Weak<engine::ui::Widget> shopHead;
    engine::Weak<engine::ui::Widget> shopBoost;
    engine::Weak<engine::ui::Widget> shopDefense;
    engine::Weak<engine::ui::Button> btnShare;
    engine::Weak<engine::ui::Widget> imgBoost;
    engine::Weak<engine::ui::Widget> btnHeartBig;
    engine::Weak<engine::ui::Button> btnReview;
    engine::Weak<engine::ui::Button> btnPlumet;

    // Widget tags of this screen.
    static constexpr int kRowTagBase = 5000;
    static constexpr int kRowHeight = 193;
    static constexpr int kNameTagBase = 2100;   // + 10 i: name label of boost or item i
    static constexpr int kCountTagBase = 2100;  // + i: its owned count
    static constexpr int kTimeTagBase = 2200;   // + i: time left of boost i; 2200 the share boost
    static constexpr int kDefenseCountTag = 2020;
    static constexpr int kDefenseLimitTag = 2021;
    static constexpr int kPointsTag = 2006;
    static constexpr int kChargesDialogTag = 3005;
    static constexpr int kIconTag = 2014;
    static constexpr int kCoverTag = 2015;

private:
    // ---- save data and game data ----
    const engine::Value& setting(std::initializer_list<std::string> path) const;
    int count(const std::string& key) const;
    // Writes count + delta, kept within 0 to INT_MAX (no flush).
    void addCount(const std::string& key, int delta);
    bool boostRunning() const;

    // ---- page helpers ----
    engine::ui::Widget* layoutBoost() const;
    engine::ui::Widget* layoutItem() const;
    engine::ui::Widget* layoutDefense() const;
    engine::ui::Button* classButton(int row, int k) const;
    // Adds the child in place of the parent's child with that tag.
    static void replaceByTag(engine::Node* parent, engine::Node* child, int z, int tag);
    static void removeTagged(engine::Node* parent, int tag);
    // The owned-count label of boost or item i in the panel.
    void putCountLabel(engine::ui::Widget* panel, int i, int owned, float y);
    void bindDefenseButton();

    // ---- dialog helpers ----
    // Loads a dialog layout into Common::dialog, placed, with its panel
    // and title plate bound; false when it has no panel.
    bool loadDialog(const char* layout);
    // Adds the dialog to the layer and fades it in.
    void presentDialog(int tag = node_tag::dialog);
    // Close button: effect 22, disabled, hideDialog; clears dialogBusy
    // when asked.
    void bindCloseButton(bool clearBusy);
    // Whether the open dialog's buttons may act now.
    bool dialogIdle() const;
    void addTitle(const std::string& title);

    void useBoost(int id);
    void buyBoost(int price, int id);
    void useCharges(int id);
    void buyCharges(int price, int id);
    void reviewStep();
    void defenseLove();
    void defensePoints();
    // Applies the defence buttons' states (disable only).
    void applyDefenseStates();
    void classItemLove(int classId, int row);
    void classItemPoints(int price, int classId, int row);
    // Saves the class item and plays the celebration (both routes).
    void applyClassItem(int classId, int row);
    // Schedules the boost countdown (1 s, without end).
    void startBoostCountdown();

    // Holds the dialog being built until presentDialog adds it to the layer.
    engine::Ref<engine::ui::Widget> buildingDialog_;
};
