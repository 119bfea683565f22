// Process-wide state that outlives a scene: the scene id that the base layer
// reads when a scene is built, the platform kind, story flags and counters
// that scenes hand to each other, and the music and effect switches (which
// live in the save data). Created on first use, never destroyed.
#pragma once

#include <string>

namespace engine {
class UserDefault;
}

class GameManager {
public:
    static GameManager* getInstance();

    bool isBgmEnable();
    void setBgmEnable(bool enable);
    bool isSeEnable();
    void setSeEnable(bool enable);

    engine::UserDefault* store;
    int apiLevel = 0;
    // 1 selects the bitmap-font metrics of the text helpers.
    int platform = 1;
    bool normalEndingSeen = false;
    // Picture names the scenario player last showed on either side.
    std::string leftCharacter;
    std::string rightCharacter;
    // A Common::scene_id: 0 launch, 1 home, 2 class, 3 shop, 4 records,
    // 5 story, 6 cut-scene.
    int sceneId = 0;
    // The home square's walkers.
    int walkerCount = 1;
    int walkerTag = 1;

private:
    GameManager();
    engine::UserDefault* currentStore();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;
};
