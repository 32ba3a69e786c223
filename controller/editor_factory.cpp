#include "controller/editor_factory.h"

#include <atomic>

namespace velto {
namespace {

std::atomic<EditorViewFactory> installedFactory{nullptr};

}  // namespace

void setEditorViewFactory(EditorViewFactory factory) { installedFactory.store(factory); }

EditorViewFactory editorViewFactory() { return installedFactory.load(); }

}  // namespace velto
