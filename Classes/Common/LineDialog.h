// The sticker promotion pop-up, read from "ccbItems/LineDialog.ccbi" on a
// LineModalLayer: its action control opens the sticker set's store page
// (the setting url.line_sticker of "settings.plist") through the Java side
// and closes the pop-up; the close control only closes it.
//
// The timeline binds: member "dialogBase" (a sprite); controls "onClose"
// and "onShowLine".
//
// The home screen opens it with:
//   Sounds::playSE(21);
//   if (engine::Ref<LineDialog> d = LineDialogCreator::createLayer()) d->show();
#pragma once

#include <string>

#include "Common/LineModalLayer.h"
#include "engine/nodes/sprite.h"
#include "engine/timeline/timeline_reader.h"

class LineDialog : public LineModalLayer,
                   public engine::TimelineSelectorResolver,
                   public engine::TimelineMemberAssigner {
public:
    static engine::Ref<LineDialog> create();

    LineDialog() = default;
    const char* getClassName() const override { return "LineDialog"; }

    using LineModalLayer::hide;
    void hide() override;
    void onEnter() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // ---- timeline callbacks ----
    engine::MenuCallback onResolveMenuItemSelector(engine::RefCounted* target,
                                                   const std::string& name) override;
    engine::CallFuncHandler onResolveCallFuncSelector(engine::RefCounted* target,
                                                      const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::RefCounted* target,
                                                    const std::string& name) override;
    bool onAssignMember(engine::RefCounted* target, const std::string& memberName,
                        engine::Node* node) override;

    // The action control: disables and greys itself, effect 22, opens the
    // store page, leaves.
    void onShowLine(engine::RefCounted* sender, engine::ControlEvent event);
    // The close control: effect 22, leaves.
    void onClose(engine::RefCounted* sender, engine::ControlEvent event);

    // The store page's address from the settings ("" when missing).
    static std::string stickerUrl();

    engine::Weak<engine::Sprite> dialogBase;

protected:
    ~LineDialog() override = default;
};
