// The cut-scenes' timeline layer: members, callback names, bindings, and the
// three bundled files read with it.
#include <string>
#include <vector>

#include "Scenario/TimelineScenario.h"
#include "engine/base/log.h"
#include "engine/nodes/label.h"
#include "engine/timeline/timeline_reader.h"
#include "story_fixture.h"

namespace {

// Records which of its handlers ran, with the node given.
class Receiver : public engine::Node {
public:
    // Each entry is the handler's name, a colon and the node's name, or "null" for a missing node,
    // so comparing one list checks order, handler and argument together.
    void first(engine::Node* node) { calls.push_back("first:" + name(node)); }
    void second(engine::Node* node) { calls.push_back("second:" + name(node)); }
    static std::string name(engine::Node* node) { return node ? node->getName() : "null"; }
    std::vector<std::string> calls;
};

using Scenario::TimelineScenario;

// The reader is kept in a member because the tests need it after the read: they compare its
// animation manager with the layer's field, and play() starts sequences through it.
class TimelineTest : public StoryFixture {
protected:
    // Each call builds a fresh library and reader, so registrations made for one JSON text do not
    // carry over to the next. The string given must name "Opening" as the class of any node that
    // is to become a TimelineScenario.
    engine::Ref<engine::Node> read(const std::string& json, engine::RefCounted* owner = nullptr) {
        library_ = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        engine::Ref<Scenario::TimelineScenarioLoader> loader = Scenario::TimelineScenarioLoader::create();
        library_->registerNodeLoader("Opening", loader.get());
        reader_ = engine::makeRef<engine::TimelineReader>(library_.get());
        return reader_->readNodeGraphFromString(json, "test", owner);
    }
    // Runs the tree in a scene and plays a sequence to its end.
    void play(engine::Node* root, const std::string& sequence, double seconds) {
        // The root must come from the latest read(), because the sequence below is run by the
        // manager of the reader held now. The scene is running before the sequence starts, so that
        // the time steps reach it.
        engine::Ref<engine::Scene> scene = engine::Scene::create();
        scene->addChild(root);
        runNow(scene);
        reader_->getAnimationManager()->runAnimationsForSequenceNamed(sequence);
        run(seconds);
    }

    engine::Ref<engine::NodeLoaderLibrary> library_;
    engine::Ref<engine::TimelineReader> reader_;
};

// Four children carry a member name with a node of the fitting kind, the root carries the fifth,
// and the last child has a name that the layer does not know.
const char* const kMembers =
    R"({"root": {"class": "Opening", "name": "root", "memberName": "mAnimationManager",
  "children": [
    {"class": "Node", "name": "area", "memberName": "textArea"},
    {"class": "LayerColor", "name": "chat", "memberName": "lineLayer", "size": [640, 600]},
    {"class": "Layer", "name": "credits", "memberName": "textLayer"},
    {"class": "Sprite", "name": "item", "memberName": "upitem"},
    {"class": "Node", "name": "other", "memberName": "somethingElse"}
  ]}, "sequences": []})";

TEST_F(TimelineTest, BindsTheFiveMembersByKind) {
    // The capture has to exist before read(), since the reader writes its complaints about members
    // while it builds the tree.
    engine::LogCapture log;
    engine::Ref<engine::Node> root = read(kMembers);
    auto* layer = dynamic_cast<TimelineScenario*>(root.get());
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->textArea.get(), nullptr);
    EXPECT_EQ(layer->textArea->getName(), "area");
    ASSERT_NE(layer->lineLayer.get(), nullptr);
    EXPECT_EQ(layer->lineLayer->getName(), "chat");
    ASSERT_NE(layer->textLayer.get(), nullptr);
    ASSERT_NE(layer->upitem.get(), nullptr);
    // In the JSON this name sits on the root node, yet the field is expected to hold the reader's
    // animation manager and not a node.
    EXPECT_EQ(layer->mAnimationManager.get(), reader_->getAnimationManager());
    // Another name is not this layer's: the reader reports it unbound.
    EXPECT_TRUE(log.contains("member \"somethingElse\" was not assigned"));
}

// Both misfits come before the valid textArea child, so finding textArea bound shows that a
// refused member does not end the read.
TEST_F(TimelineTest, AMemberOfTheWrongKindStaysEmptyAndTheReadCompletes) {
    engine::LogCapture log;
    engine::Ref<engine::Node> root = read(R"({"root": {"class": "Opening", "children": [
        {"class": "Node", "name": "notASprite", "memberName": "upitem"},
        {"class": "Sprite", "name": "notALayer", "memberName": "lineLayer"},
        {"class": "Node", "name": "area", "memberName": "textArea"}]}})");
    auto* layer = dynamic_cast<TimelineScenario*>(root.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->upitem.get(), nullptr);
    EXPECT_EQ(layer->lineLayer.get(), nullptr);
    EXPECT_NE(layer->textArea.get(), nullptr);
    EXPECT_TRUE(log.contains("member \"upitem\" needs a sprite"));
    // The assignment counts as taken: no "not assigned" line for it.
    EXPECT_FALSE(log.contains("member \"upitem\" was not assigned"));
    // The reader's manager is set by the cut-scene whatever the file binds.
    layer->setAnimationManager(reader_->getAnimationManager());
    EXPECT_EQ(layer->mAnimationManager.get(), reader_->getAnimationManager());
}

TEST_F(TimelineTest, OnlyTheThreeCallbackNamesAddressedToTheLayerResolve) {
    engine::Ref<TimelineScenario> layer = TimelineScenario::create();
    engine::Ref<engine::Node> other = engine::Node::create();
    for (const char* name : {"callBackAnime", "callBackShowText", "callbackWhiteOut"}) {
        EXPECT_TRUE(static_cast<bool>(layer->onResolveCallFuncSelector(layer.get(), name))) << name;
        // The same name with another node as target must be refused: the layer resolves on target
        // and name together.
        EXPECT_FALSE(static_cast<bool>(layer->onResolveCallFuncSelector(other.get(), name))) << name;
        // These names belong to timeline callbacks alone; asked for as a menu item or control
        // selector they give an empty function.
        EXPECT_FALSE(static_cast<bool>(layer->onResolveMenuItemSelector(layer.get(), name))) << name;
        EXPECT_FALSE(static_cast<bool>(layer->onResolveControlSelector(layer.get(), name))) << name;
    }
    EXPECT_FALSE(static_cast<bool>(layer->onResolveCallFuncSelector(layer.get(), "callBackOther")));
    // The member name is valid here, but the target is a different node. The call must return
    // false, which leaves the assignment open to others, and must not touch the field.
    EXPECT_FALSE(layer->onAssignMember(other.get(), "textArea", other.get()));
    EXPECT_EQ(layer->textArea.get(), nullptr);
}

TEST_F(TimelineTest, KeyframesReachTheBoundHandlersWhiteOutWithoutANode) {
    engine::LogCapture log;
    engine::Ref<engine::Node> root = read(R"({"root": {"class": "Opening", "name": "root"},
      "sequences": [{"name": "step", "duration": 0.5, "callbacks": [
        {"time": 0.1, "selector": "callBackShowText"},
        {"time": 0.2, "selector": "callBackAnime"},
        {"time": 0.3, "selector": "callBackUnknown"},
        {"time": 0.4, "selector": "callbackWhiteOut"}]}]})");
    auto* layer = dynamic_cast<TimelineScenario*>(root.get());
    ASSERT_NE(layer, nullptr);
    // Nothing has been played yet, so this also pins the moment of the check: selectors are
    // resolved during the read, not when their keyframe comes up.
    EXPECT_TRUE(log.contains("no handler for callback \"callBackUnknown\""));

    // This reference keeps the receiver alive through the playback. Without it the bindings would
    // count as unset, as the next test shows.
    engine::Ref<Receiver> receiver = engine::makeRef<Receiver>();
    layer->setCallBackTextStart(receiver.get(), TimelineScenario::handler(&Receiver::first));
    // A second binding replaces the first.
    layer->setCallBackTextStart(receiver.get(), TimelineScenario::handler(&Receiver::second));
    // Both end bindings share one handler on purpose: their entries can then differ only in the
    // node passed, which is the root for one and null for the other.
    layer->setCallBackHandlerEnd(receiver.get(), TimelineScenario::handler(&Receiver::first));
    layer->setCallBackHandlerAllEnd(receiver.get(), TimelineScenario::handler(&Receiver::first));
    // 0.6 s goes past the last keyframe at 0.4 s and the sequence's end at 0.5 s.
    play(root, "step", 0.6);
    // Four keyframes give three entries, as the unknown selector at 0.3 s calls nothing. White-out
    // is the entry with "null".
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"second:root", "first:root", "first:null"}));
}

TEST_F(TimelineTest, AnUnsetOrVanishedBindingOnlyLogs) {
    engine::LogCapture log;
    engine::Ref<TimelineScenario> layer = TimelineScenario::create();
    // The four handlers are called directly on a layer with no bindings at all; each must return
    // normally and log its own line.
    layer->__AnimeEndCallBackEnd(layer.get());
    layer->__callBackTextStart(layer.get());
    layer->__AnimeEndCallBackAllEnd(layer.get());
    layer->onSkip(layer.get(), engine::ControlEvent::TOUCH_UP_INSIDE);
    for (const char* line : {"__AnimeEndCallBackEnd:: non _handler", "__callBackTextStart:: non _handler",
                             "__AnimeEndCallBackAllEnd:: non _handler", "onSkip:: non _handler"})
        EXPECT_TRUE(log.contains(line)) << line;

    // A target that is gone is no binding: its handler is never called.
    {
        // The only lasting reference to the receiver ends with this block, so the layer must not
        // keep its target alive by itself.
        engine::Ref<Receiver> receiver = engine::makeRef<Receiver>();
        layer->setCallBackTextStart(receiver.get(), TimelineScenario::handler(&Receiver::first));
        layer->__callBackTextStart(nullptr);
        // This proves that the binding worked while its target lived. Otherwise the log line
        // expected below could just as well mean that it had never been set.
        ASSERT_EQ(receiver->calls.size(), 1u);
    }
    // The unset case above already logged the same text, so the old lines must go or the last
    // check would pass without the call.
    log.clear();
    layer->__callBackTextStart(nullptr);
    EXPECT_TRUE(log.contains("__callBackTextStart:: non _handler"));
}

// Each bundled file has a TimelineScenario root with the five members and
// the sequences its cut-scene plays.
TEST_F(TimelineTest, TheBundledFilesBindEverythingTheirCutScenesPlay) {
    struct File {
        const char* path;
        // Class names that the file uses for its timeline layers; each one needs a loader
        // registered under it before the read.
        std::vector<const char*> classes;
        std::vector<std::string> sequences;
    };
    // The two copies are taken while the first list holds just the two shared names, since
    // declarators are initialised from left to right. The loops then add each file's own steps: 2
    // + 24 entries for the opening, 2 + 12 and 2 + 30 for the endings.
    std::vector<std::string> opening = {"animeStart", "animeEnd"}, ending = opening, trueEnding = opening;
    for (int s = 1; s <= 24; ++s) opening.push_back(Scenario::Prologue::sequenceOfStep(s));
    for (int s = 1; s <= 12; ++s) ending.push_back(Scenario::Ending::normalSequenceOfStep(s));
    for (int s = 1; s <= 30; ++s) trueEnding.push_back(Scenario::Ending::trueSequenceOfStep(s));
    const File files[] = {
        {"ccbItems/Opening.ccbi", {"Opening"}, opening},
        {"ccbItems/Ending.ccbi", {"Ending"}, ending},
        {"ccbItems/TrueEnding.ccbi", {"Ending", "fireNode"}, trueEnding},
    };
    // The sheet is loaded ahead of the reads, so its frames are already in the shared cache when
    // the files are built.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Line::LineStyleText::kSheet);
    for (const File& f : files) {
        // A new capture for each file keeps one file's messages from being reported under
        // another's path.
        engine::LogCapture log;
        engine::Ref<engine::NodeLoaderLibrary> library =
            engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        for (const char* c : f.classes)
            library->registerNodeLoader(c, Scenario::TimelineScenarioLoader::create().get());
        engine::Ref<engine::TimelineReader> reader = engine::makeRef<engine::TimelineReader>(library.get());
        engine::Ref<engine::Node> root = reader->readNodeGraphFromFile(f.path);
        auto* layer = dynamic_cast<TimelineScenario*>(root.get());
        // A failed ASSERT leaves the whole test, so the files after this one are then not checked.
        ASSERT_NE(layer, nullptr) << f.path;
        EXPECT_TRUE(layer->textArea && layer->upitem && layer->lineLayer && layer->textLayer &&
                    layer->mAnimationManager)
            << f.path;
        // A duration of zero passes: the check asks whether the sequence is known, not whether it
        // lasts.
        for (const std::string& s : f.sequences)
            EXPECT_GE(reader->getAnimationManager()->getSequenceDuration(s), 0.f) << f.path << " " << s;
        // Any line logged during the read is a failure, so an unassigned member or an unresolved
        // callback in a bundled file shows up here even if the checks above pass.
        for (const std::string& line : log.lines()) ADD_FAILURE() << f.path << ": " << line;
    }
}

}  // namespace
