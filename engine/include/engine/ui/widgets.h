// All widget headers and the layout reader at once.
#pragma once

#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/picture.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_helper.h"
#include "engine/ui/widget.h"
