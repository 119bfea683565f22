// The rewarded-video offer's modal base. The bare layer claims no touch;
// VideoDialog claims every touch its controls do not take, so nothing below
// the pop-up gets one.
#pragma once

#include "Common/SwallowingLayer.h"

class ModalLayer : public SwallowingLayer {
public:
    const char* getClassName() const override { return "ModalLayer"; }
};
