// Menus of tappable items.
//
// A Menu is a window-sized layer holding MenuItems; its position names its
// origin (it ignores its anchor). A new menu sits at the window centre, so
// items at (0, 0) appear centred; a menu at (0, 0) places its items in its
// parent's coordinates.
// It is a scene-graph touch listener that swallows the touches it claims:
// - began: claims the touch when the menu is enabled and visible (with its
//   ancestors) and an item contains the touch (enabled, visible with its
//   ancestors; the topmost item in drawing order wins); that item is
//   selected;
// - moved: the item under the touch becomes the selected one (or none);
// - ended: the selected item is unselected and activated, so an item fires
//   only when the touch is released on it;
// - cancelled: the selected item is unselected, nothing fires.
// An item's bounds are its content rectangle in the menu's space (edges
// included). Activation calls the item's callback with the item itself;
// the callback may remove the menu or its item.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/event_dispatcher.h"
#include "engine/scene/layer.h"

namespace engine {

using MenuCallback = std::function<void(RefCounted*)>;

class MenuItem : public Node {
public:
    static Ref<MenuItem> create(const MenuCallback& callback = nullptr);

    MenuItem();
    const char* getClassName() const override { return "MenuItem"; }

    void setCallback(const MenuCallback& callback) { callback_ = callback; }
    // Calls the callback when enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The content rectangle in the parent's space.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item showing a label (or any node) as its only content; its size is the
// label's (scaled) size. Disabled, the label takes the disabled colour.
class MenuItemLabel : public MenuItem {
public:
    static Ref<MenuItemLabel> create(Node* label, const MenuCallback& callback = nullptr);

    MenuItemLabel();
    const char* getClassName() const override { return "MenuItemLabel"; }
    std::string getDescriptionText() const override;

    void setLabel(Node* label);
    Node* getLabel() const { return label_.get(); }
    // Sets the text when the content is a Label.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& c) { disabledColor_ = c; }
    const Color3B& getDisabledColor() const { return disabledColor_; }
    void setEnabled(bool enabled) override;

private:
    void fitToLabel();

    Ref<Node> label_;
    Color3B disabledColor_ = Color3B(126, 126, 126);
    Color3B colorBeforeDisable_;
};

// An item with three pictures: normal, selected and disabled (each any node,
// usually a Sprite). It shows one at a time: the disabled picture while
// disabled (normal when there is none), the selected picture while selected
// (normal when there is none), else the normal one. Its size is the normal
// picture's.
class MenuItemSprite : public MenuItem {
public:
    static Ref<MenuItemSprite> create(Node* normal, Node* selected, Node* disabled = nullptr,
                                      const MenuCallback& callback = nullptr);
    static Ref<MenuItemSprite> create(Node* normal, Node* selected, const MenuCallback& callback);

    MenuItemSprite();
    const char* getClassName() const override { return "MenuItemSprite"; }

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selectedImage_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void replaceImage(Ref<Node>& slot, Node* image);
    void updateShown();

    Ref<Node> normal_;
    Ref<Node> selectedImage_;
    Ref<Node> disabled_;
};

class Menu : public Layer {
public:
    static Ref<Menu> create();
    static Ref<Menu> createWithArray(const std::vector<MenuItem*>& items);

    Menu();
    const char* getClassName() const override { return "Menu"; }
    bool init() override;

    void addItem(MenuItem* item) { addChild(item); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    MenuItem* getSelectedItem() const { return selected_.get(); }

    // Lines the items up centred on the menu's origin (items at y / x 0).
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);

    // The item that a touch at this world point would hit, or null.
    MenuItem* itemAt(const Vec2& worldPoint) const;

protected:
    ~Menu() override;

private:
    bool touchBegan(const Vec2& location);
    void touchMoved(const Vec2& location);
    void touchEnded();
    void touchCancelled();

    Ref<EventListenerTouchOneByOne> listener_;
    Weak<MenuItem> selected_;
    bool enabled_ = true;
    bool tracking_ = false;
};

}  // namespace engine
