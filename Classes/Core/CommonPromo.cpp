// Promotions: the two store-page dialogs and the share buttons' tagline.
#include <string>

#include "Core/Common.h"
#include "Core/UrlEncode.h"
#include "Native/AppShare.h"
#include "Native/OpenUrl.h"
#include "engine/base/log.h"

namespace {

// Every shared text opens with this, ahead of the link that shareText adds.
const char* const kTagline =
    "「プルマベッチ装置」\nこれがあればこれがあれば食べ物を人間に変えることが出来るらしい…";

using TouchType = engine::ui::Widget::TouchEventType;

// Strips all trailing slashes, because the paths that storePageUrl appends begin with one. Text
// made of slashes alone becomes empty.
std::string trimSlash(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

}  // namespace

void Common::createFernLoopDialog(const std::string& message) {
    createStorePageDialog("fernLoopDialog", true, message);
}

void Common::createPlumetDialog(const std::string& message) {
    createStorePageDialog("plumetDialog", false, message);
}

// Shared by the two dialogs above. The flag picks the page behind Yes: true for the developer's,
// false for a single app's.
void Common::createStorePageDialog(const char* name, bool developerPage, const std::string& message) {
    if (tutorialHoldsDialogs()) return;
    engine::Ref<engine::ui::Widget> root = buildYesNoDialog();
    if (!root) return;
    root->setName(name);
    // The address is settled when the dialog opens and copied into the callback, so the tap does
    // not read the settings again.
    const std::string url = storePageUrl(developerPage);
    bindYesNo([url] { OpenUrl::show(url); });
    if (engine::ui::Widget* panel = imgDialog.get()) {
        const engine::Size size = panel->getContentSize();
        addDialogLabel(message, 24, engine::Color3B::BLACK, 51, 31,
                       engine::Vec2(size.width / 2, size.height - 220));
    }
    addChild(root, z_order::dialog, node_tag::dialog);
    showDialog();
}

std::string Common::storePageUrl(bool developerPage) const {
    // This local text hides the member of the same name within the method.
    const std::string store = trimSlash(settingText({"url", "store"}));
    // The ids are encoded because they become query values, where a space or an ampersand would
    // break the address.
    if (developerPage)
        return store + "/store/apps/developer?id=" + percentEncode(settingText({"url", "developer_id"}));
    return store + "/store/apps/details?id=" + percentEncode(settingText({"url", "plumet_package"}));
}

std::string Common::shareText(int type) const {
    std::string text = std::string(kTagline) + "\n " + settingText({"url", "share_link"}) + " ";
    // Type 0 comes from the Twitter button in setShareBtnEvent; the other text goes without the
    // hashtag.
    if (type == 0) text += "\n#プルマ2";
    return text;
}

// A tap on either button greys and disables both before the share dialog opens, so a quick second
// tap does not start another share.
void Common::setShareBtnEvent() {
    auto bind = [this](engine::ui::Button* button, int type) {
        if (!button) return;
        button->addTouchEventListener([this, type](engine::RefCounted*, TouchType touch) {
            if (touch != TouchType::ENDED) return;
            const engine::Color3B grey(166, 166, 166);
            // The handles are read at the tap, not at binding, so a button that has gone by then
            // is passed over.
            for (engine::ui::Button* b : {btnTwitter.get(), btnFacebook.get()}) {
                if (!b) continue;
                b->setEnabled(false);
                b->setColor(grey);
            }
            ext::AppShare::showShareDialog(shareText(type), type);
        });
    };
    bind(btnTwitter.get(), 0);
    bind(btnFacebook.get(), 1);
}
