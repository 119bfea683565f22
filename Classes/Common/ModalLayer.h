// The pop-ups' modal base: every touch that none of its own controls takes
// stops here. Pop-ups derive from it and are shown on the running scene.
#pragma once

#include "Common/SwallowingLayer.h"

class ModalLayer : public SwallowingLayer {
public:
    const char* getClassName() const override { return "ModalLayer"; }
};
