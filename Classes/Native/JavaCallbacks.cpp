/*
 * Turns each Java report into a posted notification, so neither function needs to know the
 * observers.
 */
#include "Native/JavaCallbacks.h"

#include "engine/base/log.h"
#include "engine/scene/notification_center.h"

void postShareCallBack() {
    engine::log("share callback");
    engine::NotificationCenter::getInstance()->post("startShareBoost");
}

void postVideoNotification() { engine::NotificationCenter::getInstance()->post("sim_main_menu_prepare_Ad"); }
