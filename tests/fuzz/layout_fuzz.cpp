// Layout files (JSON widget trees): read, described, entered and run.
#include "engine/ui/layout_reader.h"
#include "engine/ui/widget.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonString(fuzz::text(data, size), "fuzz.json");
    (void)root->describeTree();
    fuzz::runAWhile(root.get(), 10);
    return 0;
}
