// Timeline files (".ccbi" JSON): read with the default loaders, entered (the
// autoplay sequence starts) and every named sequence played for a while.
#include "engine/timeline/node_loader.h"
#include "engine/timeline/timeline_animation.h"
#include "engine/timeline/timeline_reader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    engine::Ref<engine::TimelineReader> reader =
        engine::makeRef<engine::TimelineReader>(engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary());
    engine::Ref<engine::Node> root = reader->readNodeGraphFromString(fuzz::text(data, size), "fuzz.ccbi");
    if (!root) return 0;
    (void)root->describeTree();
    fuzz::runAWhile(root.get(), 10);
    if (engine::AnimationManager* manager = reader->getAnimationManager()) {
        for (const std::string& name : manager->getSequenceNames()) {
            manager->runAnimationsForSequenceNamed(name);
            fuzz::runAWhile(root.get(), 20);
        }
    }
    return 0;
}
