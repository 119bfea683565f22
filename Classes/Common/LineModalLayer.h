// The sticker dialog's modal base: a class of its own that behaves exactly
// as ModalLayer does (the bare layer claims no touch; LineDialog claims
// every touch its controls do not take).
#pragma once

#include "Common/SwallowingLayer.h"

class LineModalLayer : public SwallowingLayer {
public:
    const char* getClassName() const override { return "LineModalLayer"; }
};
