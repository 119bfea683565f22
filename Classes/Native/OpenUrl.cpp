/*
 * Passes an address to the host activity and reads the API level, 0 when no answer comes.
 */
#include "Native/OpenUrl.h"

#include "Native/JavaClasses.h"
#include "engine/jni/jni.h"

void OpenUrl::show(const std::string& url) {
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "showOpenUrl", "(Ljava/lang/String;)V", {url});
}

int OpenUrl::getApiLevel() {
    return engine::jni::callStaticInt(javaclasses::hostActivity(), "getApiLevel", "()I").value_or(0);
}
