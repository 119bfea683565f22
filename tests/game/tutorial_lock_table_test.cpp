// Every control that opens a dialog and can be reached during the tutorial,
// tapped once at each of the tutorial's animations and gaps. Each play then
// goes on as a new player would, to the tutorial's end: a dialog that comes
// up is answered with its own No or close button, a tutorial dialog with its
// OK, and the fifteen device taps must each count. The player watches an
// animation to its end before acting, so whatever the tap opened is still up
// when the step that follows the animation opens. A play fails, with the
// control, the moment and the state it stuck in, when a dialog shows under a
// tutorial dialog or the play cannot go on (a dialog that nothing closes, a
// tap that nothing takes).
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Amount.h"
#include "Core/TabScenes.h"
#include "Scenes/ClassScene.h"
#include "home_fixture.h"

namespace {

constexpr double kFrame = 1.0 / 60;
// A player reads what came up before answering it, and taps the device fast.
constexpr double kReaction = 0.6;
constexpr double kTapPace = 0.1;
// Game seconds that a whole play may take; a plain one takes about 16.
constexpr double kBudget = 60;
constexpr int kDeviceTaps = 15;

// The control on the running screen, or null when the screen has none.
using Finder = std::function<engine::Node*(Common*)>;

struct Control {
    const char* name;
    Finder find;
};

// `delay` seconds after the play's event `after`: the player's own taps
// ("ok1", "row", "release", "tap7", "classTab", ...) and what came up on top
// ("step3", "story", ...).
struct Moment {
    const char* name;
    const char* after;
    double delay;
};

engine::Node* child(engine::Node* parent, const std::string& name) {
    return parent ? parent->getChildByName(name) : nullptr;
}

engine::Node* homeRow(Common* layer, int classNo) {
    auto* home = dynamic_cast<MainScene*>(layer);
    if (!home) return nullptr;
    engine::Node* scroll = home->scrollMain.get();
    return child(scroll ? scroll->findByName(engine::format("imgClass%02d", classNo)) : nullptr, "btnLvUp");
}

engine::Node* classLevelButton(Common* layer, int classNo, int level) {
    auto* screen = dynamic_cast<ClassScene*>(layer);
    engine::ui::ScrollView* scroll = screen ? screen->scrollMain.get() : nullptr;
    engine::Node* row = scroll ? scroll->getChildByTag(ClassScene::kRowTagBase + classNo) : nullptr;
    return child(child(row, "layoutClass"), engine::format("btnClass%02d", level));
}

const std::vector<Control>& controls() {
    static const std::vector<Control> all = {
        {"HeaderPromotion", [](Common* l) -> engine::Node* { return l->btnFl.get(); }},
        {"HeaderRanking", [](Common* l) -> engine::Node* { return l->btnApp.get(); }},
        {"HomeTab", [](Common* l) -> engine::Node* { return l->btnHome.get(); }},
        {"ClassTab", [](Common* l) -> engine::Node* { return l->btnChara.get(); }},
        {"ShopTab", [](Common* l) -> engine::Node* { return l->btnShop.get(); }},
        {"RecordsTab", [](Common* l) -> engine::Node* { return l->btnRecord.get(); }},
        {"StoryTab", [](Common* l) -> engine::Node* { return l->btnRecommend.get(); }},
        {"FirstClassRow", [](Common* l) { return homeRow(l, 1); }},
        {"SecondClassRow", [](Common* l) { return homeRow(l, 2); }},
        // Hidden during the tutorial: the tap lands on whatever is there.
        {"Sticker",
         [](Common* l) -> engine::Node* {
             auto* home = dynamic_cast<MainScene*>(l);
             return home ? home->btnRanking.get() : nullptr;
         }},
        {"FirstClassLevel2", [](Common* l) { return classLevelButton(l, 1, 2); }},
        {"SecondClassLevel1", [](Common* l) { return classLevelButton(l, 2, 1); }},
        {"ProductionItem",
         [](Common* l) -> engine::Node* {
             return child(child(l->productionPanel.get(), "layoutProduction01"), "btnProduction02");
         }},
    };
    return all;
}

const std::vector<Moment>& moments() {
    static const std::vector<Moment> all = {
        {"step 1 fading in", "step1", 0.05},
        {"step 1 up", "step1", 0.4},
        {"step 1 fading out", "ok1", 0.05},
        {"gap after step 1", "ok1", 0.3},
        {"step 2 fading in", "step2", 0.05},
        {"step 2 fading out", "ok2", 0.05},
        {"before the first row", "ok2", 0.3},
        {"class dialog fading in", "row", 0.05},
        {"release begins", "release", 0.1},
        {"release midway", "release", 0.75},
        {"release ends", "release", 1.4},
        {"step 3 fading in", "step3", 0.05},
        {"step 3 fading out", "ok3", 0.05},
        {"between device taps", "tap7", 0.05},
        {"step 4 fading in", "step4", 0.05},
        {"gap after step 4", "ok4", 0.3},
        {"step 5 fading out", "ok5", 0.05},
        {"before the class tab", "ok5", 0.3},
        {"class screen entered", "classTab", 0.05},
        {"level dialog fading in", "classRow", 0.05},
        {"level-up celebration", "levelUp", 0.1},
        {"celebration ends", "levelUp", 0.9},
        {"level dialog fading out", "levelClosed", 0.05},
        {"before the home tab", "levelClosed", 0.3},
        {"step 6 fading in", "step6", 0.05},
        {"gap after step 6", "ok6", 0.3},
        {"gap after step 7", "ok7", 0.3},
        {"step 8 fading out", "ok8", 0.05},
        {"gap before the first story", "ok8", 0.3},
        {"first story fading in", "story", 0.1},
        {"first story closing", "skip", 0.1},
    };
    return all;
}

class TutorialLockTable : public HomeFixture, public ::testing::WithParamInterface<Control> {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        newGame();
    }

    // A fresh save at the start of a new game, with every tab scene there.
    void newGame() {
        ::registerTabScenes();
        store()->setBoolForKey("tutorial_end", false);
        store()->setIntegerForKey("tutorial_progress", 0);
        store()->flush();
    }
    // The next play on a fresh platform; the save store stays open, emptied.
    void restart() {
        director()->reset();
        for (const std::string& key : store()->keys()) store()->deleteValueForKey(key);
        engine::Clock::setFixed(kCommonEpoch);
        engine::Random::seed(7);
        engine::AudioEngine::getInstance()->reset();
        game()->sceneId = 0;
        store()->setIntegerForKey("reincarnation_cnt", 8);
        newGame();
    }

    static Common* layer() { return layerOf<Common>(director()->getRunningScene()); }
    static int progress() { return store()->getIntegerForKey("tutorial_progress", -1); }
    static bool ended() { return store()->getBoolForKey("tutorial_end", false); }
    static int64_t taps() { return amount::readInteger(store()->getStringForKey("tap_count", "0")); }

    // What is drawn on top and takes the touches: a pop-up above the screen,
    // else the screen's newest scenario, confirmation or dialog; null for none.
    static engine::Node* top(Common* screen) {
        engine::Scene* scene = director()->getRunningScene();
        if (!scene || !screen) return nullptr;
        engine::Node* best = nullptr;
        for (const auto& node : scene->getChildren())
            if (node.get() != screen && node->isVisible()) best = node.get();
        if (best) return best;
        for (const auto& node : screen->getChildren()) {
            const int tag = node->getTag();
            if (!node->isVisible() ||
                (tag != Common::node_tag::dialog && tag != Common::node_tag::confirm_dialog &&
                 tag != Common::node_tag::scenario_layer))
                continue;
            if (!best || node->getLocalZOrder() > best->getLocalZOrder() ||
                (node->getLocalZOrder() == best->getLocalZOrder() &&
                 node->getOrderOfArrival() > best->getOrderOfArrival()))
                best = node.get();
        }
        return best;
    }

    // A shown dialog of the screen other than `on`, or null.
    static engine::Node* visibleDialogBelow(Common* screen, engine::Node* on) {
        for (const auto& node : screen->getChildren())
            if (node.get() != on && node->isVisible() && node->getTag() == Common::node_tag::dialog)
                return node.get();
        return nullptr;
    }

    // The step of a tutorial dialog, 0 for any other node.
    static int tutorialStep(Common* screen, engine::Node* node) {
        if (!node || node->getName() != "DialogTutorial") return 0;
        auto* text = dynamic_cast<engine::Label*>(node->findByName("tutorialText"));
        for (int step = 1; text && step <= 10; ++step)
            if (text->getString() ==
                engine::lookup(screen->settings, {"tutorial", "dialog_text" + std::to_string(step)})
                    .asString())
                return step;
        return 0;
    }

    static engine::ui::Button* usable(engine::Node* node) {
        auto* button = dynamic_cast<engine::ui::Button*>(node);
        return button && button->isVisibleWithAncestors() && button->isEnabled() ? button : nullptr;
    }
    static bool pointedAt(engine::Node* node) { return node && node->getChildByTag(Common::node_tag::arrow); }

    static std::string describe(Common* screen) {
        if (!screen) return "no screen";
        std::ostringstream out;
        engine::Node* on = top(screen);
        out << "scene " << game()->sceneId << ", tutorial_progress " << progress() << ", tutorial_end "
            << ended() << ", tap_count " << taps() << ", on top: " << (on ? on->getName() : "nothing");
        int dialogs = 0;
        for (const auto& node : screen->getChildren()) dialogs += node->getTag() == Common::node_tag::dialog;
        out << ", dialogs in the layer: " << dialogs;
        return out.str();
    }

    // One play: the new player's tutorial, with the control tapped at the
    // moment (neither: the plain play). "" when the play reached the end
    // with every device tap counted; "-" when the moment's screen lacks the
    // control; otherwise what went wrong.
    std::string play(const Control* control, const Moment* moment) {
        runHome();
        std::map<std::string, double> events;
        double now = 0, lastAct = 0, topSince = 0;
        engine::Node* lastTop = nullptr;
        bool injected = moment == nullptr;
        int deviceTaps = 0;
        auto mark = [&](const std::string& event) { events.emplace(event, now); };
        auto act = [&](engine::Node* node, const std::string& event) {
            if (!node) return;
            tap(node);
            lastAct = now;
            if (!event.empty()) mark(event);
        };

        for (; now < kBudget; now += kFrame, director()->step(static_cast<float>(kFrame))) {
            Common* screen = layer();
            if (!screen) continue;
            if (!injected) {
                auto at = events.find(moment->after);
                if (at != events.end() && now >= at->second + moment->delay) {
                    engine::Node* target = control->find(screen);
                    if (!target) return "-";
                    tap(target);
                    injected = true;
                }
            }

            engine::Node* on = top(screen);
            if (on != lastTop) {
                lastTop = on;
                topSince = now;
                if (const int step = tutorialStep(screen, on)) mark("step" + std::to_string(step));
                if (on && on->getTag() == Common::node_tag::scenario_layer) mark("story");
            }
            if (const int step = tutorialStep(screen, on))
                if (engine::Node* under = visibleDialogBelow(screen, on))
                    return under->getName() + " is under tutorial step " + std::to_string(step);
            const bool doors = screen->releasingClass != 0 && progress() == 2;
            if (doors || screen->dialogBusy) continue;  // the player watches the animation

            if (on) {
                if (now - topSince < kReaction || now - lastAct < kReaction) continue;
                if (on->getTag() == Common::node_tag::scenario_layer) {
                    engine::ui::Widget* box = screen->imgTextBox.get();
                    if (engine::Node* skip =
                            box ? box->getChildByTag(Common::node_tag::skip_button) : nullptr)
                        act(skip, "skip");
                    continue;
                }
                if (const int step = tutorialStep(screen, on)) {
                    if (engine::ui::Button* ok = usable(on->findByName("btnOk")))
                        act(ok, "ok" + std::to_string(step));
                    continue;
                }
                // The tutorial's own way on is the button its arrow is on.
                engine::ui::Button* release = usable(on->findByName("btnRelease"));
                engine::ui::Button* powerUp = usable(on->findByName("btnPowerUp"));
                if (release && pointedAt(release)) {
                    act(release, "release");
                } else if (powerUp && pointedAt(powerUp)) {
                    act(powerUp, "levelUp");
                } else if (engine::ui::Button* no = usable(on->findByName("btnNo"))) {
                    act(no, "");
                } else if (engine::ui::Button* close = usable(on->findByName("btnClose"))) {
                    act(close, events.count("levelUp") ? "levelClosed" : "");
                }
                continue;
            }

            if (ended()) {
                auto gift = events.find("ok8");
                if (gift != events.end() && now >= gift->second + kReaction && now - lastAct >= kReaction)
                    return finish(deviceTaps);
                continue;
            }
            const int sceneId = game()->sceneId;
            if (sceneId == Common::scene_id::home && progress() == 3) {
                if (deviceTaps < kDeviceTaps && now - lastAct >= kTapPace) {
                    auto* home = dynamic_cast<MainScene*>(screen);
                    act(home ? home->tapButton.get() : nullptr, "tap" + std::to_string(++deviceTaps));
                }
                continue;
            }
            if (now - lastAct < kReaction) continue;
            if (sceneId == Common::scene_id::home && progress() == 2) {
                act(homeRow(screen, 1), "row");
            } else if (sceneId == Common::scene_id::home && progress() == 5) {
                act(screen->btnChara.get(), "classTab");
            } else if (sceneId == Common::scene_id::chara && progress() == 5) {
                act(classLevelButton(screen, 1, 2), "classRow");
            } else if (sceneId == Common::scene_id::chara && progress() == 6) {
                act(screen->btnHome.get(), "homeTab");
            }
        }
        if (!injected) return std::string("the moment never came (no \"") + moment->after + "\")";
        return "the tutorial did not end: " + describe(layer());
    }

    // The end: every device tap counted, nothing left on top, and the home
    // screen's device takes a tap.
    std::string finish(int deviceTaps) {
        if (deviceTaps != kDeviceTaps || taps() != kDeviceTaps)
            return "the player tapped the device " + std::to_string(deviceTaps) + " times, tap_count is " +
                   std::to_string(taps());
        if (progress() != 0) return "tutorial_progress is " + std::to_string(progress()) + " at the end";
        if (game()->sceneId != Common::scene_id::home) {
            if (Common* screen = layer()) tap(screen->btnHome.get());
            run(0.3);
        }
        auto* home = dynamic_cast<MainScene*>(layer());
        if (!home) return "the home tab did not lead home: " + describe(layer());
        if (top(home)) return "left on top at the end: " + describe(home);
        tap(home->tapButton.get());
        if (taps() != kDeviceTaps + 1) return "the device took no tap after the tutorial: " + describe(home);
        return "";
    }
};

TEST_F(TutorialLockTable, ThePlainPlayReachesTheEndWithEveryDeviceTapCounted) {
    EXPECT_EQ(play(nullptr, nullptr), "");
}

TEST_P(TutorialLockTable, TappedAtAnyMomentTheTutorialStillEnds) {
    const Control& control = GetParam();
    int tapped = 0;
    for (const Moment& moment : moments()) {
        restart();
        const std::string result = play(&control, &moment);
        if (result == "-") continue;
        ++tapped;
        EXPECT_EQ(result, "") << control.name << " tapped at \"" << moment.name << "\"";
    }
    EXPECT_GT(tapped, 0) << control.name << " was on no screen of the tutorial";
}

INSTANTIATE_TEST_SUITE_P(Controls, TutorialLockTable, ::testing::ValuesIn(controls()),
                         [](const ::testing::TestParamInfo<Control>& info) { return info.param.name; });

}  // namespace
