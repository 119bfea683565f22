/*
 * Ties a touch listener to the layer's time in the scene and supplies the showing, hiding and
 * fade-in that the pop-ups share. init() creates and registers the listener, onExit takes it out,
 * and onEnter puts it back if needed. The touchListener field keeps the object alive between
 * showings.
 */
#include "Common/SwallowingLayer.h"

#include "engine/base/log.h"
#include "engine/scene/action_interval.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "engine/scene/scene.h"

bool SwallowingLayer::init() {
    if (!Layer::init()) return false;
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    // The lambda calls the virtual method, so a subclass's override decides whether the touch is
    // claimed; swallowing takes effect only when it returns true.
    touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener, this);
    return true;
}

void SwallowingLayer::onEnter() {
    // Shown again after a hide: the listener left with the scene, so it comes back.
    if (touchListener && !touchListener->isRegistered())
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            touchListener, this);
    Layer::onEnter();
}

void SwallowingLayer::onExit() {
    if (touchListener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
    Layer::onExit();
}

bool SwallowingLayer::onTouchBegan(engine::Touch*, engine::Event*) { return false; }
void SwallowingLayer::onTouchMoved(engine::Touch*, engine::Event*) {}
void SwallowingLayer::onTouchEnded(engine::Touch*, engine::Event*) {}
void SwallowingLayer::onTouchCancelled(engine::Touch*, engine::Event*) {}

void SwallowingLayer::showAt(int z) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        engine::log("%s::show: no running scene", getClassName());
        return;
    }
    // A second show while the layer has a parent changes nothing, not even its z-order.
    if (getParent()) return;
    scene->addChild(this, z);
}

void SwallowingLayer::show() { showAt(0); }
void SwallowingLayer::showPriority() { showAt(10000); }

void SwallowingLayer::hide() { removeFromParentAndCleanup(true); }

void SwallowingLayer::hide(const std::string& notification) {
    // Holds the layer through the removal and the post, as the parent may own the last reference.
    engine::Ref<SwallowingLayer> keep(this);
    hide();
    engine::NotificationCenter::getInstance()->post(notification);
}

engine::Ref<engine::Action> SwallowingLayer::createFadeInAction() {
    // Both run from the node's current values, so the caller sets the starting scale and opacity
    // first.
    return engine::Ref<engine::Action>(
        engine::Spawn::create({engine::ScaleTo::create(0.2f, 1.0f), engine::FadeTo::create(0.2f, 255)}));
}

engine::Ref<engine::Action> SwallowingLayer::createFadeInShowAdAction(const std::string&) {
    return createFadeInAction();
}
