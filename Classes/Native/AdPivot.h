// The ad-configuration class on the Java side. These getters give empty text
// when there is no Java side.
#pragma once

#include <string>

class AdPivot {
public:
    static std::string getVersionNo();
    static std::string getUniqueId();
};
