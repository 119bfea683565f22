// Sharing a reached girl: the text of her level with the settings' short
// link, and her picture, through the platform's share pop-up. No reward, no
// sound, nothing written: a button may be used any number of times.
#include <string>
#include <utility>

#include "Core/TextFormat.h"
#include "Native/AppShare.h"
#include "Scenes/ClassScene.h"
#include "engine/base/log.h"

using engine::ui::Button;
using engine::ui::Widget;

namespace {

const char* const kHashTag = "#プルマ2";

// The sender is created on first use and starts empty, so a call to setShareSender works at any
// point of the program's start-up.
ClassScene::ShareSender& shareSender() {
    static ClassScene::ShareSender sender;
    return sender;
}

// A sender that has been set takes the place of the platform pop-up completely; the pop-up appears
// only while the sender is empty.
void sendShare(const std::string& message, int kind, const std::string& imagePath) {
    if (const ClassScene::ShareSender& sender = shareSender()) {
        sender(message, kind, imagePath);
        return;
    }
    ext::AppShare::showShareCharaDialog(message, kind, imagePath);
}

}  // namespace

// Passing an empty function brings the platform pop-up back.
void ClassScene::setShareSender(ShareSender sender) { shareSender() = std::move(sender); }

// Level 1 and any number outside 2 to 4 share the default sentence. The group name replaces the
// %s.
std::string ClassScene::shareCharaText(int level, const std::string& group) {
    const char* pattern;
    switch (level) {
        case 4:
            pattern = "俺の彼女は%sなんだ！\nでも現実はうまくいかない…";
            break;
        case 3:
            pattern = "俺の彼女は%sなんだ！\nやばい！妄想が止まらない！！！";
            break;
        case 2:
            pattern = "俺の彼女になった%s！\n擬人化して人間の姿になったんだ。";
            break;
        default:
            pattern = "俺の彼女になる予定の%s！\nこれから愛情を注いでいく予定だ。";
            break;
    }
    return formatText(pattern, {group});
}

// Text "T" and link "L" give "T", a line break, then " L " with its spaces; only kind 0 adds a
// further line with the hash tag.
std::string ClassScene::shareCharaMessage(const std::string& text, int kind, const std::string& link) {
    std::string message = text + "\n " + link + " ";
    if (kind == 0) message += std::string("\n") + kHashTag;
    return message;
}

// Class 3 at level 4 gives 03_lv04_on.png. Numbers out of range give an empty string, so callers
// must expect one.
std::string ClassScene::shareImagePath(int classId, int level) {
    // The path names a bundled picture; only the two numbers enter it.
    if (classId < 1 || classId > 12 || level < 1 || level > 4) {
        engine::log("ClassScene: no picture to share for class %d level %d", classId, level);
        return std::string();
    }
    return engine::format("ccbResources/classes/%02d_lv%02d_on.png", classId, level);
}

// Texts, link and picture path are fixed when this is called; a change of level needs another
// call. The sender, in contrast, is looked up at each touch. An empty link is logged, but the
// buttons still work.
void ClassScene::setShareBtnEvent(int level, const std::string& group, const std::string& imagePath) {
    const std::string text = shareCharaText(level, group);
    const std::string link = settingText({"url", "share_link"});
    if (link.empty()) engine::log("ClassScene: the share link setting url.share_link is empty");
    const struct {
        Button* button;
        int kind;
    } buttons[] = {{btnTwitter.get(), 0}, {btnFacebook.get(), 1}, {btnLine.get(), 2}};
    for (const auto& b : buttons) {
        if (!b.button) continue;
        const std::string message = shareCharaMessage(text, b.kind, link);
        const int kind = b.kind;
        b.button->addTouchEventListener(
            [message, kind, imagePath](engine::RefCounted*, Widget::TouchEventType type) {
                if (type == Widget::TouchEventType::ENDED) sendShare(message, kind, imagePath);
            });
    }
}
