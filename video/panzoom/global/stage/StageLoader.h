// The stage library: the rendering back end, one outside library per technique in the installation's
// "Stages" folder. It is chosen from the user's "Stage" setting or by probing KOLVETRA, PARDISK and
// VENMORAL in that order, loaded on first use, handed its option block ("StageData" under the
// stage's sub-key), the shared block and the registration function, and reloaded when any process
// raises the shared stage update counter.
#pragma once

#include <cstdint>

namespace morvith {

// What a stage library's "FXSInitStage" receives. `size` states the record's 32-bit form, 76 bytes;
// here the two addresses are pointer-sized.
struct FXSStageInit {
    uint32_t size = 0;
    uint8_t options[64] = {};
    void* sharedBlock = nullptr;
    int32_t (*registerStage)(int32_t (*)(uint32_t), uint32_t, uint32_t) = nullptr;
};
inline constexpr uint32_t kStageInitSize = 76;

// Probes the candidates into `path` (256 bytes, or null), stores the first usable one's name as
// "Stage" and its option block when it has none stored and "FXSEnumOptions" gives one; 1 chosen (the
// path left in the buffer), 0 none (an empty path, nothing stored). The probed library is unloaded.
int32_t DetectStage(char* path);

// Forwards to the stage library's "FXSCreateStage", loading it first when needed (and again after
// another process's update); null when no stage library can be had.
void* CreateStage(void* parameters);
// Forwards to "FXSDestroyStage"; 0 when no stage library is loaded.
int32_t DestroyStage(void* stage);
// Tells every process to reload its stage library and evicts the present stage holder; the
// eviction's answer.
int32_t UpdateStage();

// Frees the stage library, under the stage lock (library unload, reloads, failed initialisation).
void UnloadStage();

} // namespace morvith
