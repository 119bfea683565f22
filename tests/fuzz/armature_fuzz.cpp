// Armature files (".ExportJson"): read, then every armature the input names
// is built and each of its movements played for a while.
#include <nlohmann/json.hpp>

#include "engine/nodes/armature.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    const std::string input = fuzz::text(data, size);
    auto* manager = engine::ArmatureDataManager::getInstance();
    manager->removeAll();
    if (!manager->addArmatureFileContent(input, "fuzz.ExportJson")) return 0;
    // The names come from the input itself; the reader decides which are valid.
    const nlohmann::json doc = nlohmann::json::parse(input, nullptr, false);
    if (!doc.is_object() || !doc.contains("armatures") || !doc["armatures"].is_object()) return 0;
    for (const auto& item : doc["armatures"].items()) {
        engine::Ref<engine::Armature> armature = engine::Armature::create(item.key());
        if (!armature) continue;
        engine::ArmatureAnimation* animation = armature->getAnimation();
        animation->setMovementEventCallFunc(
            [](engine::Armature*, engine::MovementEventType, const std::string&) {});
        for (int i = 0; i < animation->getMovementCount() && i < 8; ++i) {
            animation->playWithIndex(i);
            fuzz::runAWhile(armature.get(), 20);
        }
    }
    manager->removeAll();
    return 0;
}
