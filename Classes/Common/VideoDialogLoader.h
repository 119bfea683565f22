// The timeline reader's loader for the class name "VideoDialog".
#pragma once

#include "Common/VideoDialog.h"
#include "engine/timeline/node_loader.h"

class VideoDialogLoader : public engine::NodeLoaderFor<VideoDialog> {};
