#include "shell/plugin_classes.h"

#include "controller/editor_factory.h"
#include "controller/velto_controller.h"
#include "editor/editor_view_factory.h"
#include "shell/velto_processor.h"

namespace velto {

Steinberg::FUnknown* createProcessorInstance(void* context) { return VeltoProcessor::createInstance(context); }

Steinberg::FUnknown* createControllerInstance(void* context) {
    setEditorViewFactory(&createEditorView);
    return VeltoController::createInstance(context);
}

}  // namespace velto
