#include "engine/scene/application.h"

#include <atomic>

#include "engine/base/log.h"

namespace engine {

namespace {
// Atomic: the natives ask from Java threads whether a game runs yet.
std::atomic<Application*> g_application{nullptr};
}  // namespace

Application::Application() {
    if (g_application) log("Application: a second application object replaces the first");
    g_application = this;
}

Application::~Application() {
    Application* self = this;
    g_application.compare_exchange_strong(self, nullptr);
}

Application* Application::getInstance() { return g_application.load(); }

}  // namespace engine
