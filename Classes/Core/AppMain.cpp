/*
 * Logs each call and builds the GameApp on the first.
 */
#include "Core/AppMain.h"

#include "Core/GameApp.h"
#include "engine/base/log.h"

GameApp* gameMain() {
    engine::logTagged("main", "gameMain: starting the game");
    static GameApp* app = new GameApp();
    return app;
}
