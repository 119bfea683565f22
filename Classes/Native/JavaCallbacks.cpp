/*
 * Relays Java-side events as named notifications, so the code here needs no knowledge of the
 * scenes that react.
 */
#include "Native/JavaCallbacks.h"

#include "engine/log.h"
#include "engine/notification_center.h"

void postShareCallBack() {
    engine::log("share callback");
    engine::NotificationCenter::getInstance()->post("startShareBoost");
}

void postVideoNotification() { engine::NotificationCenter::getInstance()->post("sim_main_menu_prepare_Ad"); }
