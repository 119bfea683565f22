// Builds the rewarded-video offer from "ccbItems/VideoDialog.ccbi" with a
// fresh loader library; the dialog keeps the file's animation manager and
// is its delegate. Null (one log line) when the file cannot be read.
#pragma once

#include "Common/VideoDialog.h"

class VideoDialogCreator {
public:
    static engine::Ref<VideoDialog> createLayer();
};
