// The controller cannot know the editor's code (the editor sits above it), so
// whoever assembles the plug-in hands it the function that makes the view.
// Without one, the controller offers no editor and hosts show their own
// controls.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

namespace velto {

class VeltoController;

using EditorViewFactory = Steinberg::IPlugView* (*)(VeltoController& controller);

// Process-wide; set once while the module assembles its classes.
void setEditorViewFactory(EditorViewFactory factory);
EditorViewFactory editorViewFactory();

}  // namespace velto
