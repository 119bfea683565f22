// Shared fixture for the scene-module tests: a clean Director with one
// running scene, and helpers to step it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

class SceneTest : public ::testing::Test {
protected:
    engine::Director* director = engine::Director::getInstance();
    engine::Ref<engine::Scene> scene;
    // For RecordingNode: outlives the scene, which exits at tear-down.
    std::vector<std::string> lifecycle;

    void SetUp() override {
        director->reset();
        scene = engine::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override {
        scene = nullptr;
        director->reset();
    }
    void steps(int n, int64_t micros) {
        for (int i = 0; i < n; ++i) director->stepMicros(micros);
    }
    engine::Ref<engine::Node> addNode(engine::Node* parent = nullptr) {
        engine::Ref<engine::Node> n = engine::Node::create();
        (parent ? parent : scene.get())->addChild(n);
        return n;
    }
};

// Records lifecycle calls into a shared log.
class RecordingNode : public engine::Node {
public:
    RecordingNode(std::vector<std::string>* log, std::string id) : log_(log), id_(std::move(id)) {}
    const char* getClassName() const override { return "RecordingNode"; }
    void onEnter() override {
        log_->push_back(id_ + ":enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back(id_ + ":didFinish");
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override {
        log_->push_back(id_ + ":exit");
        Node::onExit();
    }

private:
    std::vector<std::string>* log_;
    std::string id_;
};
