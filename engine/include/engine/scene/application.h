// The application object: the game derives from it and the platform (the
// host) calls its three lifecycle hooks. Exactly one is expected to exist;
// getInstance() is the most recently created one that is still alive.
#pragma once

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    // Set up the view and run the first scene; false stops the host.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app goes to the background (the game stops its frame loop here).
    virtual void applicationDidEnterBackground() = 0;
    // The app comes back.
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
