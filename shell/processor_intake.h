// What a host block brings besides audio, turned into engine events: the
// parameter changes (normalized values at sample offsets) and the note events.
// Runs on the audio thread: reads the host's lists, pushes into the engine's
// fixed queue, allocates nothing.
#pragma once

#include "engine/kernel_engine.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace velto {

// Every readable point of parameters 0 to 9, in list order; other identifiers
// have no effect. A null list is ignored.
void queueParameterChanges(KernelEngine& engine, Steinberg::Vst::IParameterChanges* changes);

// Note-ons and note-offs; a note-on without a positive velocity ends the note.
// Every event bus feeds the engine's route for it. Other event types and
// events that cannot be fetched are skipped. A null list is ignored.
void queueNoteEvents(KernelEngine& engine, Steinberg::Vst::IEventList* events);

}  // namespace velto
