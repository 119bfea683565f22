/*
 * Reads the layout with a library that knows the dialog's class, then connects the dialog and the
 * reader's animation manager to each other.
 */
#include "Common/VideoDialogCreator.h"

#include "Common/VideoDialogLoader.h"
#include "engine/base/log.h"

engine::Ref<VideoDialog> VideoDialogCreator::createLayer() {
    engine::Ref<engine::NodeLoaderLibrary> library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    library->registerNodeLoader("VideoDialog", engine::makeRef<VideoDialogLoader>());
    engine::Ref<engine::TimelineReader> reader = engine::makeRef<engine::TimelineReader>(library);
    engine::Ref<engine::Node> root = reader->readNodeGraphFromFile("ccbItems/VideoDialog.ccbi");
    engine::Ref<VideoDialog> dialog(dynamic_cast<VideoDialog*>(root.get()));
    if (!dialog) {
        engine::log("VideoDialogCreator: ccbItems/VideoDialog.ccbi gives no VideoDialog");
        // Leaves before the manager is attached, which would dereference a null dialog.
        return nullptr;
    }
    dialog->animationManager = reader->getAnimationManager();
    // A null manager is tolerated; the dialog is then returned without being anyone's delegate.
    if (dialog->animationManager) dialog->animationManager->setDelegate(dialog.get());
    return dialog;
}
