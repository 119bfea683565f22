// The sticker dialog's modal base: a class of its own that behaves exactly
// as ModalLayer does, so nothing below the layer gets a touch.
#pragma once

#include "Common/SwallowingLayer.h"

class LineModalLayer : public SwallowingLayer {
public:
    const char* getClassName() const override { return "LineModalLayer"; }
};
