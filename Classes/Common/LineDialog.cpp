/*
 * Drives one pop-up from its layout binding to its removal. While the layout is read, the resolver
 * and member methods tie its controls and base sprite to this object. After show() from the base
 * class, onEnter prepares the sprite's opacity and onTouchBegan shields the screen below. Both
 * control handlers end in hide().
 */
#include "Common/LineDialog.h"

#include "Core/Sounds.h"
#include "Native/OpenUrl.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/value.h"
#include "engine/ui/widget.h"

engine::Ref<LineDialog> LineDialog::create() { return engine::createNode<LineDialog>(); }

// The base's hide(notification) calls this form through the virtual table, so both ways of hiding
// pass here.
void LineDialog::hide() { removeFromParentAndCleanup(true); }

void LineDialog::onEnter() {
    LineModalLayer::onEnter();
    engine::Node* base = dialogBase.get();
    // The weak binding is null when the layout bound no sprite; the dialog still appears, only
    // without cascading.
    if (!base) return;
    base->setCascadeOpacityEnabled(true);
    for (const auto& child : base->getChildren()) {
        // Cascading is set node by node, so base, children and grandchildren follow the base's
        // opacity; deeper nodes are not touched here.
        child->setCascadeOpacityEnabled(true);
        for (const auto& grandchild : child->getChildren()) grandchild->setCascadeOpacityEnabled(true);
    }
}

bool LineDialog::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
void LineDialog::onTouchEnded(engine::Touch*, engine::Event*) {}

engine::MenuCallback LineDialog::onResolveMenuItemSelector(engine::RefCounted*, const std::string&) {
    return {};
}

engine::CallFuncHandler LineDialog::onResolveCallFuncSelector(engine::RefCounted*, const std::string&) {
    return {};
}

engine::ControlHandler LineDialog::onResolveControlSelector(engine::RefCounted* target,
                                                            const std::string& name) {
    // Names are resolved only for the dialog itself; any other target gets an empty handler.
    if (target != this) return {};
    if (name == "onClose")
        return [this](engine::RefCounted* sender, engine::ControlEvent event) { onClose(sender, event); };
    if (name == "onShowLine")
        return [this](engine::RefCounted* sender, engine::ControlEvent event) { onShowLine(sender, event); };
    return {};
}

bool LineDialog::onAssignMember(engine::RefCounted* target, const std::string& memberName,
                                engine::Node* node) {
    if (target != this || memberName != "dialogBase") return false;
    dialogBase = dynamic_cast<engine::Sprite*>(node);
    if (!dialogBase) engine::log("LineDialog: \"dialogBase\" is not a sprite");
    // True even after a failed cast: the name was recognised, and dialogBase simply stays null.
    return true;
}

std::string LineDialog::stickerUrl() {
    const engine::ValueMap settings = engine::FileUtils::getInstance()->getValueMapFromFile("settings.plist");
    return engine::lookup(settings, {"url", "line_sticker"}).asString();
}

void LineDialog::onShowLine(engine::RefCounted* sender, engine::ControlEvent) {
    if (auto* control = dynamic_cast<engine::ui::Widget*>(sender)) {
        control->setEnabled(false);
        control->setColor(engine::Color3B(140, 140, 140));
    }
    Sounds::playSE(22);
    const std::string url = stickerUrl();
    if (url.empty())
        engine::log("LineDialog: no url.line_sticker in settings.plist: nothing to open");
    else
        OpenUrl::show(url);
    // Comes last, since leaving the parent can drop the last reference to this dialog.
    hide();
}

void LineDialog::onClose(engine::RefCounted*, engine::ControlEvent) {
    Sounds::playSE(22);
    hide();
}
