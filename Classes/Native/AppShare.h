// The Java side's share pop-up. Type 0 is Twitter, 1 Facebook, 2 (image share
// only) LINE; another type is logged and sends nothing.
#pragma once

#include <string>

namespace ext {

class AppShare {
public:
    static void showShareDialog(const std::string& text, int type);
    static void showShareCharaDialog(const std::string& text, int type, const std::string& imagePath);
};

}  // namespace ext

void showShareDialogJni(const std::string& text, int type);
void showShareCharaDialogJni(const std::string& text, int type, const std::string& imagePath);
