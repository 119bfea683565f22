// The library's start-up function, called by the platform once the view is
// first created: writes one line under the tag "main" and creates the one
// GameApp, which lives for the rest of the process. Further calls return the
// same object.
#pragma once

class GameApp;

GameApp* gameMain();
