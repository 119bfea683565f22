// The timeline reader's loader for the class name "LineDialog".
#pragma once

#include "Common/LineDialog.h"
#include "engine/timeline/node_loader.h"

class LineDialogLoader : public engine::NodeLoaderFor<LineDialog> {};
