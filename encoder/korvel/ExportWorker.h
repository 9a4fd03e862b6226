// The export worker: encode the timeline, build the disc project, test-write and burn each copy with
// a prompt for a blank disc between copies, and clean up the temporary files; and the clean-up's
// tree deletion.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class ExportSession;

// The worker's body, on its own thread, over the session's settings, disc builder and progress.
// Closes the window after success or a cancel; after a failure the window shows the error and stays.
// The temporary files go in every case but an encoding failure. No exception leaves it.
void RunExportWorker(ExportSession& session) noexcept;
// Starts the worker thread on the session (COM initialised for the thread around the body).
void StartExportWorker(ExportSession& session);

// The encoding phase, replaceable by tests (null: the timeline encoder).
using EncodeStep = int32_t (*)(ExportSession& session);
void SetEncodeStep(EncodeStep step);

// The frames of the whole timeline at the encoder's rate (the compile record's rate over the host's
// rate, queries 12 ÷ 11); 0 when a rate is missing.
int32_t ExportFrames(const ExportSession& session);
// The engine's session folder of an imported file: the name cut at its last dot, then "_ses".
std::string SessionFolder(const std::string& file);

// Deletes a file, or a folder with everything below it (Windows path). A link (a reparse point) is
// removed itself, never followed. Answers 0 for an empty path, else the result of the file's
// deletion (nonzero on success), or for a folder the system's last error after removing it.
uint32_t DeleteTree(const std::string& path);

} // namespace korvel
