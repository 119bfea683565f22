#include "Native/AdPivot.h"

#include "Native/JavaClasses.h"
#include "engine/jni.h"

std::string AdPivot::getVersionNo() {
    return engine::jni::callStaticString(javaclasses::adPivot(), "getVersionNo", "()Ljava/lang/String;")
        .value_or(std::string());
}

std::string AdPivot::getUniqueId() {
    return engine::jni::callStaticString(javaclasses::adPivot(), "getUniqueId", "()Ljava/lang/String;")
        .value_or(std::string());
}
