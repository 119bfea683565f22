/*
 * Runs the offer of one video, from showing its worth to handing out the reward. The button and
 * the timeline keyframe both lead to startVideo, which asks for the video once and sets
 * videoStarted. The closing notification then reaches callPrepareAdDelegate, which sets
 * rewardWatched and hides the dialog. onExit turns that flag into the reward notification, so the
 * flag must be set before hide(). The closing notification is heard only between the end of the
 * entry transition and onExit.
 */
#include "Common/VideoDialog.h"

#include <cmath>
#include <cstdint>

#include "Core/Amount.h"
#include "Core/Common.h"
#include "Core/Sounds.h"
#include "Core/TextFormat.h"
#include "Native/AdManager.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/value.h"
#include "engine/scene/notification_center.h"
#include "engine/ui/widget.h"

namespace {

const char* const kVideoClosed = "sim_main_menu_prepare_Ad";
// Common's constructor registers the observer that receives this notification.
const char* const kReward = "sim_exp_item_present";

// Lets the fade of the base reach its children and grandchildren; a null base is ignored.
void cascadeTwoLevels(engine::Node* base) {
    if (!base) return;
    base->setCascadeOpacityEnabled(true);
    for (const auto& child : base->getChildren()) {
        child->setCascadeOpacityEnabled(true);
        for (const auto& grandchild : child->getChildren()) grandchild->setCascadeOpacityEnabled(true);
    }
}

}  // namespace

engine::Ref<VideoDialog> VideoDialog::create() { return engine::createNode<VideoDialog>(); }

// The observer's lambda holds a bare this, so no registration may outlive the dialog.
VideoDialog::~VideoDialog() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

void VideoDialog::hide() { removeFromParentAndCleanup(true); }

void VideoDialog::onEnter() {
    ModalLayer::onEnter();
    cascadeTwoLevels(dialogBase.get());
}

void VideoDialog::onEnterTransitionDidFinish() {
    ModalLayer::onEnterTransitionDidFinish();
    const engine::ValueMap settings = engine::FileUtils::getInstance()->getValueMapFromFile("settings.plist");
    const int seconds = engine::lookup(settings, {"dialog", "movie_gift"}).asInt();
    const std::string pattern = engine::lookup(settings, {"dialog", "movie"}).asString();
    const double rate = amount::getRate();
    // The same seconds value feeds the text and the amount, so the two agree: 3600 seconds at a
    // rate of 2.5 give 9000, shown as "9,000".
    const int64_t gift = rewardAmount(seconds, rate);

    if (engine::Label* text = movieText.get())
        text->setString(formatText(pattern, {seconds, numberFormat(gift, "")}));
    if (engine::Sprite* base = dialogBase.get()) {
        // Starting values for the fade-in: the base grows from 0.9 to 1 while its opacity rises
        // from 0 to 255. Only the sprite is animated, not the whole layer.
        base->setScale(0.9f);
        base->setOpacity(0);
        base->runAction(createFadeInAction());
    }
    // Registered on each appearance and removed in onExit, so showing the dialog again does not
    // leave two observers.
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::RefCounted* object) { callPrepareAdDelegate(object); }, kVideoClosed);
}

void VideoDialog::onExit() {
    // The flag is cleared before the post, so an observer that causes another exit cannot trigger
    // a second reward.
    if (rewardWatched) {
        // Once per dialog, whatever removes it and however often.
        rewardWatched = false;
        engine::log("見たから付与");
        engine::NotificationCenter::getInstance()->post(kReward);
    }
    // A dialog that has left hears no later video's report.
    engine::NotificationCenter::getInstance()->removeObserver(this, kVideoClosed);
    ModalLayer::onExit();
}

bool VideoDialog::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
void VideoDialog::onTouchEnded(engine::Touch*, engine::Event*) {}

engine::MenuCallback VideoDialog::onResolveMenuItemSelector(engine::RefCounted*, const std::string&) {
    return {};
}

engine::CallFuncHandler VideoDialog::onResolveCallFuncSelector(engine::RefCounted* target,
                                                               const std::string& name) {
    if (target != this) return {};
    // The keyframe handler asks for the video without a press of the button.
    if (name == "videoStart") return [this](engine::Node* node) { onAnimeEnd(node); };
    return {};
}

engine::ControlHandler VideoDialog::onResolveControlSelector(engine::RefCounted* target,
                                                             const std::string& name) {
    if (target != this) return {};
    if (name == "onClose")
        return [this](engine::RefCounted* sender, engine::ControlEvent event) { onClose(sender, event); };
    if (name == "onShowVideo")
        return [this](engine::RefCounted* sender, engine::ControlEvent event) { onShowVideo(sender, event); };
    return {};
}

bool VideoDialog::onAssignMember(engine::RefCounted* target, const std::string& memberName,
                                 engine::Node* node) {
    // False tells the reader that the member was not taken here; a known name returns true even if
    // its node has the wrong type.
    if (target != this) return false;
    if (memberName == "dialogBase") {
        dialogBase = dynamic_cast<engine::Sprite*>(node);
        if (!dialogBase) engine::log("VideoDialog: \"dialogBase\" is not a sprite");
        return true;
    }
    if (memberName == "movieText") {
        movieText = dynamic_cast<engine::Label*>(node);
        if (!movieText) engine::log("VideoDialog: \"movieText\" is not a label");
        return true;
    }
    return false;
}

void VideoDialog::completedAnimationSequenceNamed(const std::string&) {}

void VideoDialog::startVideo() {
    // The button and the keyframe can both arrive; the second one finds the flag set and neither
    // stops the music nor requests a video again. The flag is not reset afterwards.
    if (videoStarted) return;
    videoStarted = true;
    Sounds::playSE(22);
    Sounds::stopBgm();
    Ads::AdManager::showVideoAd();
}

void VideoDialog::onShowVideo(engine::RefCounted* sender, engine::ControlEvent) {
    // A sender that is not a widget skips the greying, but the video is still requested.
    if (auto* control = dynamic_cast<engine::ui::Widget*>(sender)) {
        control->setEnabled(false);
        control->setColor(engine::Color3B(140, 140, 140));
    }
    startVideo();
}

void VideoDialog::onAnimeEnd(engine::Node*) { startVideo(); }

void VideoDialog::onClose(engine::RefCounted*, engine::ControlEvent) {
    Sounds::playSE(22);
    // The music was stopped for a video that never reported back: bring it back.
    if (videoStarted && !rewardWatched) Sounds::playBgm(1, true);
    hide();
}

void VideoDialog::callPrepareAdDelegate(engine::RefCounted*) {
    if (!videoStarted) {
        // Not this dialog's video: no reward for a video it never asked for.
        engine::log("VideoDialog: a video closed that this dialog did not ask for");
        return;
    }
    engine::log("動画広告再生完了");
    // Requests the next video now that this one is used up.
    Ads::AdManager::loadVideoAd();
    rewardWatched = true;
    Sounds::playBgm(1, true);
    // hide() can release the parent's reference while this method is still running; keep holds the
    // object until it returns.
    engine::Ref<VideoDialog> keep(this);
    hide();
}

std::string VideoDialog::numberFormat(int64_t n, const std::string& unit) {
    return Common::numberFormat(n, unit);
}

int64_t VideoDialog::rewardAmount(int seconds, double rate) {
    // Computed in double, so a large product cannot overflow before the range checks below; 7
    // seconds at 0.5 give 3.5 and return 3.
    const double a = static_cast<double>(seconds) * rate;
    // Nothing is offered for a damaged negative rate (the gift pays nothing).
    if (!(a > 0)) return 0;
    // 2^63 is the first double past the int64 range.
    if (a >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<int64_t>(a);
}
