/*
 * Passes a message, and for the image share an image path, to the host activity together with a
 * hint text chosen by share type. The ext::AppShare members only forward to the free functions,
 * which look up the hint first and call Java only when there is one.
 */
#include "Native/AppShare.h"

#include "Native/JavaClasses.h"
#include "engine/base/log.h"
#include "engine/jni/jni.h"

namespace {
// The app hint of a share type; null for a type the call does not know.
const char* appHint(int type, int highestType) {
    // The share type is the index, so the order of the entries is fixed.
    static const char* const hints[] = {"twitter.android", "facebook.katana", "line.android"};
    // highestType is the caller's own limit and must stay below 3, the number of entries.
    if (type < 0 || type > highestType) return nullptr;
    return hints[type];
}
}  // namespace

namespace ext {

void AppShare::showShareDialog(const std::string& text, int type) { showShareDialogJni(text, type); }

void AppShare::showShareCharaDialog(const std::string& text, int type, const std::string& imagePath) {
    showShareCharaDialogJni(text, type, imagePath);
}

}  // namespace ext

void showShareDialogJni(const std::string& text, int type) {
    // With the limit 1, type 2 gets null here although the table has a third entry.
    const char* hint = appHint(type, 1);
    if (!hint) {
        engine::log("showShareDialogJni: unknown share type %d, nothing sent", type);
        return;
    }
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "showShareDialogJava",
                                "(Ljava/lang/String;Ljava/lang/String;)V", {text, hint});
}

void showShareCharaDialogJni(const std::string& text, int type, const std::string& imagePath) {
    const char* hint = appHint(type, 2);
    if (!hint) {
        engine::log("showShareCharaDialogJni: unknown share type %d, nothing sent", type);
        return;
    }
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "showShareCharaDialogJava",
                                "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                                {text, hint, imagePath});
}
