/*
 * Turns touches into selecting and activating menu items, and lines the items up. The listener set
 * up in Menu::init() drives it: a touch that begins on an item selects it, moving shifts the
 * selection, and ending unselects and then activates. tracking_ is true from an accepted touch
 * until its end or cancellation, and selected_ refers weakly to the item under the finger. Items
 * answer through selected(), unselected() and activate(), and the label and sprite variants change
 * their look to match their state.
 */
#include "engine/nodes/menu.h"

#include "engine/base/log.h"
#include "engine/scene/director.h"

namespace engine {

// ---- MenuItem ----

MenuItem::MenuItem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Ref<MenuItem> MenuItem::create(const MenuCallback& callback) {
    Ref<MenuItem> item = createNode<MenuItem>();
    if (item) item->setCallback(callback);
    return item;
}

void MenuItem::activate() {
    // A disabled item or one without a callback ignores the call, so callers need not check first.
    if (!enabled_ || !callback_) return;
    Ref<MenuItem> keep(this);     // the callback may remove the item
    MenuCallback fn = callback_;  // or replace its own callback
    fn(this);
}

// ---- MenuItemLabel ----

MenuItemLabel::MenuItemLabel() = default;

Ref<MenuItemLabel> MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    Ref<MenuItemLabel> item = createNode<MenuItemLabel>();
    if (!item) return item;
    item->setCallback(callback);
    if (label)
        item->setLabel(label);
    else
        log("MenuItemLabel::create: null label; the item is empty");
    return item;
}

std::string MenuItemLabel::getDescriptionText() const {
    return label_ ? label_->getDescriptionText() : std::string();
}

// Shifts the label so that the lower left corner of its box falls on the item's origin. A label of
// 100 by 40 anchored at its centre and placed at (0, 0) has its box at (-50, -20), so it moves to
// (50, 20). The size is copied, so a label resized directly needs this to run again.
void MenuItemLabel::fitToLabel() {
    if (!label_) {
        setContentSize(Size::ZERO);
        return;
    }
    Rect box = label_->getBoundingBox();
    // The label sits at the item's origin, whatever its own anchor.
    label_->setPosition(label_->getPosition() - box.origin);
    setContentSize(box.size);
}

void MenuItemLabel::setLabel(Node* label) {
    if (label_ == label) return;
    // The old label must leave before label_ is overwritten, while the pointer to it is still at
    // hand. A null argument leaves the item empty.
    if (label_) removeChild(label_.get());
    label_ = label;
    if (label_) {
        if (label_->getParent()) label_->removeFromParent();
        label_->setPosition(Vec2::ZERO);
        addChild(label_.get());
        // A label given to a disabled item takes the disabled colour at once. Its own colour is
        // saved, so that setEnabled(true) can restore it.
        if (!enabled_) {
            colorBeforeDisable_ = label_->getColor();
            label_->setColor(disabledColor_);
        }
    }
    fitToLabel();
}

void MenuItemLabel::setString(const std::string& text) {
    // The content may be any node, so the text can be set here just when it is a Label.
    Label* l = dynamic_cast<Label*>(label_.get());
    if (!l) {
        log("MenuItemLabel::setString: the content is not a label");
        return;
    }
    l->setString(text);
    fitToLabel();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Without this return a second setEnabled(false) would save the disabled colour as the one to
    // restore.
    if (enabled == enabled_) return;
    if (label_) {
        if (!enabled) {
            colorBeforeDisable_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBeforeDisable_);
        }
    }
    MenuItem::setEnabled(enabled);
}

// ---- MenuItemSprite ----

MenuItemSprite::MenuItemSprite() = default;

Ref<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                           const MenuCallback& callback) {
    Ref<MenuItemSprite> item = createNode<MenuItemSprite>();
    if (!item) return item;
    item->setCallback(callback);
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    return item;
}

Ref<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

// Swaps the child held in one slot; null empties it. Anchor and position are zeroed so that each
// image starts at the item's origin. Callers run updateShown() afterwards, because a new child's
// visibility has not been matched to the state yet.
void MenuItemSprite::replaceImage(Ref<Node>& slot, Node* image) {
    if (slot == image) return;
    if (slot) removeChild(slot.get());
    slot = image;
    if (slot) {
        if (slot->getParent()) slot->removeFromParent();
        slot->setAnchorPoint(Vec2::ZERO);
        slot->setPosition(Vec2::ZERO);
        addChild(slot.get());
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // The normal image alone sets the size, and with it the area Menu::itemAt() tests. A larger
    // selected image does not widen the touch area.
    setContentSize(normal_ ? normal_->getContentSize() : Size::ZERO);
    updateShown();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
    updateShown();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
    updateShown();
}

void MenuItemSprite::selected() {
    // The base call comes first, because updateShown() picks the image from the state flags.
    MenuItem::selected();
    updateShown();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateShown();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateShown();
}

// Shows one image and hides the others. A disabled item without a disabled image falls back to the
// normal one, even while selected.
void MenuItemSprite::updateShown() {
    Node* shown = normal_.get();
    if (!enabled_ && disabled_)
        shown = disabled_.get();
    else if (enabled_ && selected_ && selectedImage_)
        shown = selectedImage_.get();
    for (Node* n : {normal_.get(), selectedImage_.get(), disabled_.get()})
        if (n) n->setVisible(n == shown);
}

// ---- Menu ----

Menu::Menu() = default;
Menu::~Menu() = default;

Ref<Menu> Menu::create() { return createNode<Menu>(); }

Ref<Menu> Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Ref<Menu> menu = create();
    if (!menu) return menu;
    for (MenuItem* item : items)
        if (item) menu->addItem(item);
    return menu;
}

bool Menu::init() {
    Size win = Director::getInstance()->getWinSize();
    // The menu's origin is the middle of the window, so item positions count from there.
    setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t->getLocation()); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t->getLocation()); };
    listener_->onTouchEnded = [this](Touch*, Event*) { touchEnded(); };
    listener_->onTouchCancelled = [this](Touch*, Event*) { touchCancelled(); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                          this);
    return true;
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Drops a touch in progress, so no item stays highlighted and the later end of that touch
    // activates nothing.
    if (!enabled) touchCancelled();
}

// Searches from the last child to the first, so the later one wins where items overlap. The point
// is tested in the item's own space, which accounts for its position, scale and rotation. Returns
// null when no visible, enabled item is hit.
MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(worldPoint);
        const Size& s = item->getContentSize();
        if (Rect(0.f, 0.f, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(const Vec2& location) {
    // While one touch is tracked a second one is refused, so selected_ belongs to a single finger.
    if (tracking_ || !enabled_ || !isVisibleWithAncestors()) return false;
    MenuItem* item = itemAt(location);
    if (!item) return false;
    selected_ = item;
    item->selected();
    tracking_ = true;
    return true;
}

void Menu::touchMoved(const Vec2& location) {
    if (!tracking_) return;
    MenuItem* item = itemAt(location);
    MenuItem* current = selected_.get();
    if (item == current) return;
    if (current) current->unselected();
    // Off all items this becomes null while tracking_ stays true, so the finger can slide back
    // onto an item. Lifting it elsewhere activates nothing.
    selected_ = item;
    if (item) item->selected();
}

void Menu::touchEnded() {
    if (!tracking_) return;
    // The touch state is cleared before the callback runs, as the callback may disable the menu or
    // release it: touchCancelled() then finds nothing to undo, and keep holds the menu until the
    // end of this method.
    tracking_ = false;
    Ref<Menu> keep(this);
    Ref<MenuItem> item = selected_.lock();
    selected_.reset();
    // Null if the finger was off all items or the item was destroyed during the touch.
    if (!item) return;
    item->unselected();
    item->activate();
}

void Menu::touchCancelled() {
    if (!tracking_) return;
    tracking_ = false;
    Ref<MenuItem> item = selected_.lock();
    selected_.reset();
    if (item) item->unselected();
}

// Items line up centred on the menu's origin, each by its scaled size.
void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5.f); }

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at -padding leaves one gap fewer than there are items. Widths 100 and 60 with
    // padding 5 give 165, so x starts at -82.5 and the centres fall at -32.5 and 52.5.
    float width = -padding;
    for (const auto& c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width * 0.5f;
    for (const auto& c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        // Sets the middle of the slot, so an item fills it exactly if its anchor is at its centre,
        // as MenuItem's constructor sets it.
        c->setPosition(Vec2(x + w * 0.5f, 0.f));
        x += w + padding;
    }
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(5.f); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // The first child goes on top: heights 40 and 20 with padding 5 give 65, y starts at 32.5 and
    // the centres fall at 12.5 and -22.5.
    float height = -padding;
    for (const auto& c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height * 0.5f;
    for (const auto& c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0.f, y - h * 0.5f));
        y -= h + padding;
    }
}

}  // namespace engine
