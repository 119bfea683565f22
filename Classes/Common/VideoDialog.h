// The rewarded-video offer: a pop-up read from "ccbItems/VideoDialog.ccbi"
// on a ModalLayer. It shows how much love one video is worth, asks the ad
// dispatcher for the video (at most once per dialog), and once the Java side
// reports the video closed ("sim_main_menu_prepare_Ad") it restarts the
// music and leaves; leaving after a watched video posts
// "sim_exp_item_present" once, which the running scene turns into love.
//
// The timeline binds: members "dialogBase" (a sprite) and "movieText" (a
// label); controls "onClose" and "onShowVideo"; call-function "videoStart".
// Settings read on appearing: dialog.movie_gift (seconds) and dialog.movie
// (a text with %d for the seconds and %s for the amount), through formatText.
//
// Built with VideoDialogCreator::createLayer(), then show().
#pragma once

#include <cstdint>
#include <string>

#include "Common/ModalLayer.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/timeline/timeline_animation.h"
#include "engine/timeline/timeline_reader.h"

class VideoDialog : public ModalLayer,
                    public engine::TimelineSelectorResolver,
                    public engine::TimelineMemberAssigner,
                    public engine::AnimationManagerDelegate {
public:
    static engine::Ref<VideoDialog> create();

    VideoDialog() = default;
    const char* getClassName() const override { return "VideoDialog"; }

    using ModalLayer::hide;
    void hide() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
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
    void completedAnimationSequenceNamed(const std::string& name) override;

    // The video control: disables and greys itself, then asks for the video.
    void onShowVideo(engine::RefCounted* sender, engine::ControlEvent event);
    // The "videoStart" keyframe: asks for the video.
    void onAnimeEnd(engine::Node* node);
    // The close control: effect 22, then leaves.
    void onClose(engine::RefCounted* sender, engine::ControlEvent event);
    // The video has closed.
    void callPrepareAdDelegate(engine::RefCounted* object);

    // As Common::numberFormat: "1,234,567" + unit; plain digits below 1000.
    static std::string numberFormat(int64_t n, const std::string& unit);
    // Love for one video: seconds x rate, truncated toward zero, saturating.
    static int64_t rewardAmount(int seconds, double rate);

    engine::Weak<engine::Sprite> dialogBase;
    engine::Weak<engine::Label> movieText;
    bool rewardWatched = false;
    bool videoStarted = false;
    engine::Ref<engine::AnimationManager> animationManager;

protected:
    ~VideoDialog() override;

private:
    void startVideo();
};
