/*
 * Keeps two Java class paths as process-wide strings that start at their defaults and can be
 * replaced at run time.
 */
#include "Native/JavaClasses.h"

#ifndef ENGINE_HOST_ACTIVITY_CLASS
#define ENGINE_HOST_ACTIVITY_CLASS "jp/purumabecchi/game/AppActivity"
#endif

namespace javaclasses {

namespace {
// Built on first use, so it is ready even for callers in static initialisation.
std::string& hostPath() {
    static std::string path = ENGINE_HOST_ACTIVITY_CLASS;
    return path;
}
std::string& adPivotPath() {
    static std::string path = "jp/qovi/AdPivot/AdPivot";
    return path;
}
}  // namespace

const std::string& hostActivity() { return hostPath(); }
void setHostActivity(const std::string& classPath) { hostPath() = classPath; }

const std::string& adPivot() { return adPivotPath(); }
void setAdPivot(const std::string& classPath) { adPivotPath() = classPath; }

}  // namespace javaclasses
