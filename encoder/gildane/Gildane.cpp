// The exported entry of the Gildane codec module, named by its property list.
#include "encoder/gildane/plugin/CodecIterator.h"

extern "C" __attribute__((visibility("default"))) Tondrel::VResult
VGetCodecIterator(Tondrel::IVCodecIterator** iterator, Tondrel::IVServicesManager* services,
                  Tondrel::IVUnknown* registry) {
    return gildane::GetCodecIterator(iterator, services, registry);
}
