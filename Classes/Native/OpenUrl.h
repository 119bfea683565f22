// Opening an address on the Java side, and the device's API level (0 when
// there is no Java side).
#pragma once

#include <string>

class OpenUrl {
public:
    static void show(const std::string& url);
    static int getApiLevel();
};
