// The launch the benchmarks measure from: the bundled resources, an empty
// save under the temp directory (filled by prepareSave when given), a fixed
// clock and seed, a 640 x 1136 view.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "Core/AppMain.h"
#include "engine/base/clock.h"
#include "engine/base/file_utils.h"
#include "engine/base/random.h"
#include "engine/base/user_default.h"
#include "engine/scene/director.h"
#include "engine/scene/gl_view.h"

namespace bench {

inline void launchGame(const std::string& saveName,
                       const std::function<void(engine::UserDefault*)>& prepareSave = {}) {
    const auto save = std::filesystem::temp_directory_path() / saveName;
    std::filesystem::remove_all(save);
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({TEST_RESOURCES});
    files->setWritablePath(save.string());
    if (prepareSave) {
        auto* store = engine::UserDefault::getInstance();
        prepareSave(store);
        store->flush();
    }
    engine::Clock::setFixed(1767225600);
    engine::Random::seed(7);
    auto view = engine::GLView::create("bench");
    view->setFrameSize(640, 1136);
    engine::Director::getInstance()->setOpenGLView(view);
    gameMain()->applicationDidFinishLaunching();
}

}  // namespace bench
