#include "editor/editor_view_factory.h"

#include "editor/web_view_plug_view.h"

namespace velto {

Steinberg::IPlugView* createEditorView(VeltoController& controller) { return createWebViewEditor(controller); }

}  // namespace velto
