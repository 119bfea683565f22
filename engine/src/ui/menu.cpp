/*
 * Holds menu items and the menu that contains them. An item stores a callback and an enabled flag,
 * and activate() joins the two by calling back with the item itself. The label and sprite items
 * add the nodes they display, and their factories set the callback before those nodes.
 */
#include "engine/menu.h"

// Placeholder bodies so that dependants link; touch handling follows.
namespace engine {

MenuItem::MenuItem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }
Ref<MenuItem> MenuItem::create(const MenuCallback& cb) { Ref<MenuItem> i = createNode<MenuItem>(); i->setCallback(cb); return i; }
// A disabled item, or one without a callback, ignores the call. The callback receives this item,
// so one function can serve several items.
void MenuItem::activate() { if (enabled_ && callback_) callback_(this); }
MenuItemLabel::MenuItemLabel() = default;
Ref<MenuItemLabel> MenuItemLabel::create(Node* label, const MenuCallback& cb) {
    Ref<MenuItemLabel> i = createNode<MenuItemLabel>(); i->setCallback(cb); i->setLabel(label); return i;
}
// The item describes itself through its label, and gives an empty text when it has none.
std::string MenuItemLabel::getDescriptionText() const { return label_ ? label_->getDescriptionText() : std::string(); }
void MenuItemLabel::setLabel(Node* label) { label_ = label; }
void MenuItemLabel::setString(const std::string&) {}
void MenuItemLabel::setEnabled(bool e) { enabled_ = e; }
void MenuItemLabel::fitToLabel() {}
MenuItemSprite::MenuItemSprite() = default;
Ref<MenuItemSprite> MenuItemSprite::create(Node* n, Node* s, Node* d, const MenuCallback& cb) {
    Ref<MenuItemSprite> i = createNode<MenuItemSprite>(); i->setCallback(cb);
    i->setNormalImage(n); i->setSelectedImage(s); i->setDisabledImage(d); return i;
}
// Leaves out the disabled image by passing null to the longer overload, so both forms share one
// path.
Ref<MenuItemSprite> MenuItemSprite::create(Node* n, Node* s, const MenuCallback& cb) { return create(n, s, nullptr, cb); }
void MenuItemSprite::setNormalImage(Node* i) { normal_ = i; }
void MenuItemSprite::setSelectedImage(Node* i) { selectedImage_ = i; }
void MenuItemSprite::setDisabledImage(Node* i) { disabled_ = i; }
// Selection is a flag apart from enabled_, so changing one doesn't disturb the other.
void MenuItemSprite::selected() { selected_ = true; }
void MenuItemSprite::unselected() { selected_ = false; }
void MenuItemSprite::setEnabled(bool e) { enabled_ = e; }
void MenuItemSprite::replaceImage(Ref<Node>&, Node*) {}
void MenuItemSprite::updateShown() {}
Menu::Menu() = default;
Menu::~Menu() = default;
bool Menu::init() { return true; }
Ref<Menu> Menu::create() { return createNode<Menu>(); }
Ref<Menu> Menu::createWithArray(const std::vector<MenuItem*>& items) {
    // Items are added in the order of the list.
    Ref<Menu> m = create(); for (auto* i : items) m->addItem(i); return m;
}
void Menu::setEnabled(bool e) { enabled_ = e; }
void Menu::alignItemsHorizontally() {}
void Menu::alignItemsHorizontallyWithPadding(float) {}
void Menu::alignItemsVertically() {}
void Menu::alignItemsVerticallyWithPadding(float) {}
MenuItem* Menu::itemAt(const Vec2&) const { return nullptr; }
bool Menu::touchBegan(const Vec2&) { return false; }
void Menu::touchMoved(const Vec2&) {}
void Menu::touchEnded() {}
void Menu::touchCancelled() {}

}  // namespace engine
