// Static engine message records.
#include "dvd/tree/diagnostics/TesmarMessage.h"

TesmarMessage::~TesmarMessage() = default;
