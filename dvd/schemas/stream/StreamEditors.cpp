// Registration of the stream schema's editor prototypes.
#include "dvd/schemas/stream/StreamEditors.h"

void RegisterStreamEditorPrototypes() {
    Stream::SessionFileEditorBase::kSchema.SetPrototype(Stream::SessionFileEditor());
    Stream::StreamInfoEditorBase::kSchema.SetPrototype(Stream::StreamInfoEditor());
    Stream::AudioEncParamsEditorBase::kSchema.SetPrototype(Stream::AudioEncParamsEditor());
    Stream::MPVEPARAMEditorBase::kSchema.SetPrototype(Stream::MPVEPARAMEditor());
}
