/*
 * Reads the layout with a library that knows the dialog's class and returns the root as an owning
 * reference.
 */
#include "Common/LineDialogCreator.h"

#include "Common/LineDialogLoader.h"
#include "engine/base/log.h"

engine::Ref<LineDialog> LineDialogCreator::createLayer() {
    engine::Ref<engine::NodeLoaderLibrary> library = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // Must precede the read, which looks the class name up in this library.
    library->registerNodeLoader("LineDialog", engine::makeRef<LineDialogLoader>());
    engine::Ref<engine::TimelineReader> reader = engine::makeRef<engine::TimelineReader>(library);
    engine::Ref<engine::Node> root = reader->readNodeGraphFromFile("ccbItems/LineDialog.ccbi");
    // Null both for an unread file and for a root of another class.
    engine::Ref<LineDialog> dialog(dynamic_cast<LineDialog*>(root.get()));
    if (!dialog) engine::log("LineDialogCreator: ccbItems/LineDialog.ccbi gives no LineDialog");
    return dialog;
}
