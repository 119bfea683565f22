// Builds the sticker promotion pop-up from "ccbItems/LineDialog.ccbi" with a
// fresh loader library. Null (one log line) when the file cannot be read.
#pragma once

#include "Common/LineDialog.h"

class LineDialogCreator {
public:
    static engine::Ref<LineDialog> createLayer();
};
