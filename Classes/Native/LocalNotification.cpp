#include "Native/LocalNotification.h"

#include "Native/JavaClasses.h"
#include "engine/jni/jni.h"

void LocalNotification::show(const std::string& message, int seconds, int id) {
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "showLocalNotification",
                                "(Ljava/lang/String;II)V", {message, int32_t(seconds), int32_t(id)});
}

void LocalNotification::cancel(int id) {
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "cancelLocalNotification", "(I)V",
                                {int32_t(id)});
}
