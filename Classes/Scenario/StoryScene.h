// The story tab, tab 5 of the footer: a grid of episode buttons, two per
// class in play (the episodes of levels 2 and 4), four to a row, followed by
// the replay buttons of the opening, the normal ending and the true ending.
//
// An episode opens when the class has reached its level, or, after a
// prestige reset, when the class was in play before it (class 12 only once
// the true ending has been seen); pressing it plays settings
// scenario.<class>.<level> with the in-scene scenario player. The endings'
// replay buttons show only once "show_ending" / "show_TrueEnding" is set;
// the opening's is always there. A replay goes to the cut-scene through a
// 1.5 s black fade; the cut-scene comes back here.
//
// Rebuilt from the save data every time it is shown; it writes no key.
#pragma once

#include "Core/Common.h"
#include "engine/base/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/widget.h"

class StoryScene : public Common {
public:
    static engine::Ref<engine::Scene> createScene();

    StoryScene() = default;
    const char* getClassName() const override { return "StoryScene"; }
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // The heading label inside the status panel's "heading".
    void setHeadingLabel();
    // Fills row i (the scroll view's child with tag 5000 + i).
    void setBtnEvent(int row);

    // Rows for that many classes in play: ceil((2 n + 3) / 4).
    static int rowCount(int classesInPlay);
    // The classes carried over from before the last prestige reset.
    static int carriedClasses(int classesInPlay, int prestigeCount);

    static constexpr int kRowTagBase = 5000;
    static constexpr int kIconTag = 2014;

    bool prologuePlaced = false;
    bool trueEndingPlaced = false;
    bool endingPlaced = false;
    engine::Weak<engine::ui::Widget> statusPanel;
    engine::Weak<engine::ui::Widget> layoutStatus;

private:
    // Dresses a button as an open episode of class `klass` at `level`.
    void openEpisode(engine::ui::Button* button, int klass, int level);
    // Dresses a replay button: its picture and the cut-scene it starts
    // (0 opening, 1 normal ending, 2 true ending).
    void placeReplay(engine::ui::Button* button, const char* frame, int which);
};
