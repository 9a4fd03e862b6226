// Scalmor, the video stabiliser effect: the module's one export, the host's effect entry "main".
#include <cstdint>

#include "outside/jostrum/Effect.h"
#include "video/stabiliser/StabiliserEntry.h"

// A C++ function cannot be called main outside a program: the entry takes the name in assembler.
extern "C" __attribute__((visibility("default"))) jostrum::ErrorCode
ScalmorEntry(int32_t command, jostrum::InputRecord* in, jostrum::OutputRecord* out,
             jostrum::ParamDef* params[], jostrum::World* output, void* extra) __asm__("main");

jostrum::ErrorCode ScalmorEntry(int32_t command, jostrum::InputRecord* in, jostrum::OutputRecord* out,
                                jostrum::ParamDef* params[], jostrum::World* output, void* extra) {
    return stabiliser::RunCommand(command, in, out, params, output, extra);
}
