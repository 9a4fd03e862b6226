// Engine start-up and shut-down: the process-wide services every project session uses, made once by
// the C interface's initialise function and released by its de-initialise function, and the pair
// that starts and stops QuickTime for the caller.
#pragma once

#include <cstdint>

namespace DREngine {

// Runs the start-up steps in order (node pool, editor prototypes, the local file systems and the
// engine's hooks for the build sweeps and project releases, transcoder registry and the preferred
// transcoder, debug switches, preferred decoders, decoder factories, compositor manager);
// 0. Raises KV_X for a registry error while choosing the transcoder and ('KVer', 1) when the
// compositor manager cannot be made; the steps done before stay in force. Calling it again replaces
// the compositor manager and registers the decoder factories once more.
int32_t Initialize();
// Deletes the imager facade and the compositor manager, releases the file services, then shuts the media
// services down; 0. Project sessions are the caller's to dispose of first.
int32_t Deinitialize();
// Starts QuickTime's media layer and Movie Toolbox: 0 when QuickTime is ready, else the 16-bit error
// of the first that failed, sign-extended. The Movie Toolbox is not entered when the media layer
// does not start. Never throws.
int32_t QTInitialize();
// Leaves the Movie Toolbox and stops the media layer; 0.
int32_t QTDeinitialize();
// True from the end of a successful Initialize until the next Deinitialize: project sessions can be
// made (their file systems and preferences need the start-up).
bool IsInitialized() noexcept;

} // namespace DREngine

// Terminates every decoder factory and empties the factory list, then releases the transcoder
// registry.
void ShutdownMediaServices();
