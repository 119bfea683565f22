// The Java classes that the bridges call. They default to the build setting
// (the host activity) and "jp/qovi/AdPivot/AdPivot"; tests point them at
// their own classes. Set them before registerGameNatives().
#pragma once

#include <string>

namespace javaclasses {

const std::string& hostActivity();
void setHostActivity(const std::string& classPath);

const std::string& adPivot();
void setAdPivot(const std::string& classPath);

}  // namespace javaclasses
