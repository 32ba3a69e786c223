// The function the module hands the controller so that createView can make
// the web view editor.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

namespace velto {

class VeltoController;

Steinberg::IPlugView* createEditorView(VeltoController& controller);

}  // namespace velto
