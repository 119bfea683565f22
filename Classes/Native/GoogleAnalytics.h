// Analytics screen views and events on the Java side. An event's int value is
// accepted for the callers' sake but not passed on.
#pragma once

#include <string>

namespace ext {

class GoogleAnalytics {
public:
    static void trackView(const std::string& screenName);
    static void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                           int value);
};

}  // namespace ext

void trackViewJNI(const std::string& screenName);
void trackEventJNI(const std::string& category, const std::string& action, const std::string& label,
                   int value);
