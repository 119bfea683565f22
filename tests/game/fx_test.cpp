// Effect nodes: the three bundled effect files, stopped until started,
// restarting from the beginning, binding nothing by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Core/FxNode.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/particle_system.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/timeline/timeline_reader.h"

namespace {

// 250000 microseconds are 0.25 s, in the unit stepMicros takes. The tests need it to be long
// enough for a started file to have particles out.
constexpr int64_t kQuarter = 250000;

// The director is shared by the whole process, so it is reset before and after each test. Nodes
// have to hang in the running scene to be stepped.
class FxTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        engine::FileUtils::getInstance()->setSearchPaths({TEST_RESOURCES});
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { engine::Director::getInstance()->reset(); }

    static void step(int64_t us) { engine::Director::getInstance()->stepMicros(us); }

    // Looks at direct children alone; a system nested deeper isn't found. The pointers don't own
    // anything and last as long as the node keeps its children.
    static std::vector<engine::ParticleSystem*> systems(engine::Node* node) {
        std::vector<engine::ParticleSystem*> found;
        for (const auto& child : node->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(child.get())) found.push_back(p);
        return found;
    }
    // A node without systems also counts 0, so a test that expects 0 has to make sure first that
    // there are systems.
    static int particles(engine::Node* node) {
        int n = 0;
        for (engine::ParticleSystem* p : systems(node)) n += p->getParticleCount();
        return n;
    }

    engine::Ref<engine::Scene> scene;
};

using Factory = engine::Ref<Fx::FxNode> (*)();

TEST_F(FxTest, EachFileShowsNothingUntilStartedAndRestartsFromTheBeginning) {
    const struct {
        const char* name;
        Factory make;
    } files[] = {{"kabi", &Fx::FxNodeCreator::createKabiNode},
                 {"fire", &Fx::FxNodeCreator::createFireNode},
                 {"itemUse", &Fx::FxNodeCreator::createItemUseNode}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // Opened before the node is made, so that whatever reading the file logs is caught.
        engine::LogCapture logs;
        engine::Ref<Fx::FxNode> node = file.make();
        ASSERT_TRUE(node);
        EXPECT_TRUE(logs.lines().empty());
        EXPECT_EQ(node->getParent(), nullptr);
        // Without this, the loops over the systems and the checks for 0 particles would pass on an
        // empty node.
        ASSERT_FALSE(systems(node).empty());
        for (engine::ParticleSystem* p : systems(node)) {
            EXPECT_FALSE(p->isActive());
            // A stopped, empty system that removed itself would never come back.
            EXPECT_FALSE(p->isAutoRemoveOnFinish());
        }

        scene->addChild(node);
        step(kQuarter);
        // Being in the running scene for a quarter second starts nothing; that takes
        // startParticle().
        EXPECT_EQ(particles(node), 0);

        node->startParticle();
        step(kQuarter);
        // Kept as the yardstick for the restart further down.
        const int quarter = particles(node);
        EXPECT_GT(quarter, 0);

        // Stopped: nothing new; what is out runs out.
        node->stopParticle();
        for (engine::ParticleSystem* p : systems(node)) EXPECT_FALSE(p->isActive());
        // The three seconds must outlast the longest particle life in the three files, or the
        // count below wouldn't reach 0.
        step(3 * 1000000);
        EXPECT_EQ(particles(node), 0);

        // Started again: from the beginning, the same count after the same time.
        node->startParticle();
        // Checked before any step: the start itself sets the time back, not the next frame.
        for (engine::ParticleSystem* p : systems(node)) EXPECT_EQ(p->getElapsedMicros(), 0);
        step(kQuarter);
        // The counts can match because the wait above emptied the systems; leftovers would be
        // added to the new particles.
        EXPECT_EQ(particles(node), quarter);

        // Restarting while running also starts over.
        step(kQuarter);
        node->startParticle();
        // No step lies between, so the restart itself drops the particles that were out.
        EXPECT_EQ(particles(node), 0);
        // The scene outlives this pass; left in it, the node would be stepped along with the next
        // file's.
        node->removeFromParent();
    }
}

TEST_F(FxTest, ReadsAreIndependent) {
    engine::Ref<Fx::FxNode> a = Fx::FxNodeCreator::createFireNode();
    engine::Ref<Fx::FxNode> b = Fx::FxNodeCreator::createFireNode();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    scene->addChild(a);
    scene->addChild(b);
    a->startParticle();
    step(kQuarter);
    EXPECT_GT(particles(a), 0);
    // Both nodes got the same steps in the same scene, so a system shared between the two reads
    // would show up here.
    EXPECT_EQ(particles(b), 0);
}

TEST_F(FxTest, BindsNothingByName) {
    // An effect file that names members and callbacks gets none of them bound.
    engine::Ref<engine::NodeLoaderLibrary> library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    engine::Ref<Fx::FxNodeLoader> loader = Fx::FxNodeLoader::create();
    // The root class in the text below must resolve to this loader, or the cast to FxNode fails.
    library->registerNodeLoader(Fx::FxNodeCreator::kClassName, loader.get());
    engine::Ref<engine::TimelineReader> reader = engine::makeRef<engine::TimelineReader>(library.get());
    engine::LogCapture logs;
    engine::Ref<engine::Node> root = reader->readNodeGraphFromString(R"({
        "root": {"class": "particleNode", "children": [
            {"class": "ParticleSystem", "memberName": "cloud"}]},
        "sequences": [{"name": "play", "duration": 0.1, "autoplay": true,
                       "callbacks": [{"time": 0.05, "selector": "onPuff"}]}]})",
                                                                     "fx");
    ASSERT_TRUE(root);
    EXPECT_NE(dynamic_cast<Fx::FxNode*>(root.get()), nullptr);
    EXPECT_EQ(logs.lines().size(), 2u);  // the unbound member, the unresolved callback
    scene->addChild(root);
    // The sequence plays by itself and lasts 0.1 s, so a quarter second runs past the callback at
    // 0.05 s.
    step(kQuarter);  // the callback that nobody resolved does nothing
}

TEST_F(FxTest, MissingFileOrForeignRootGivesNull) {
    engine::LogCapture logs;
    EXPECT_FALSE(Fx::FxNodeCreator::createFromFile("ccbItems/none.ccbi"));
    EXPECT_FALSE(logs.lines().empty());

    const std::string foreign = std::string(TEST_BINARY_DIR) + "/fx-foreign-root.ccbi";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(foreign) << R"({"root": {"class": "Node", "children": [{"class": "ParticleSystem"}]}})";
    // Drops the lines of the missing file, so that the count of 1 belongs to the foreign root
    // alone.
    logs.clear();
    // The text is readable and even holds a particle system; it is refused because its root is a
    // plain Node.
    EXPECT_FALSE(Fx::FxNodeCreator::createFromFile(foreign));
    EXPECT_EQ(logs.lines().size(), 1u);
    std::remove(foreign.c_str());
}

}  // namespace
