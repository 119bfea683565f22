/*
 * Sends screen views and events to static methods of the host activity. The class members only
 * forward to the free functions, which make the Java calls.
 */
#include "Native/GoogleAnalytics.h"

#include "Native/JavaClasses.h"
#include "engine/jni/jni.h"

namespace ext {

void GoogleAnalytics::trackView(const std::string& screenName) { trackViewJNI(screenName); }

void GoogleAnalytics::trackEvent(const std::string& category, const std::string& action,
                                 const std::string& label, int value) {
    trackEventJNI(category, action, label, value);
}

}  // namespace ext

void trackViewJNI(const std::string& screenName) {
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "trackView", "(Ljava/lang/String;)V",
                                {screenName});
}

void trackEventJNI(const std::string& category, const std::string& action, const std::string& label,
                   int /*value: the Java method takes none*/) {
    // The signature names three strings, so the list must hold three in this order; events that
    // differ only in value look alike to Java.
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "trackEvent",
                                "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                                {category, action, label});
}
