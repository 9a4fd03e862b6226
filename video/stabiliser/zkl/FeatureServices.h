// The feature library's services: nested diagnostic scopes, the assertion reporter, and the stored
// form of the video description that the engine's saved state holds.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "outside/vxl/vsl/vsl_binary_io.h"

// Diagnostics go to one process-wide stream that has no destination: it stays in the failed state and
// discards everything. The indentation grows by two blanks per scope. Both are unguarded; the library
// runs only under the effect's render lock.
std::ostream& zkl_diagnostics();
const std::string& zkl_trace_indentation();
void zkl_trace_enter();
// Drops the last two blanks (nothing when the indentation is already empty).
void zkl_trace_leave();
// A scope that enters at construction and leaves at destruction.
class zkl_trace_scope {
public:
    zkl_trace_scope() { zkl_trace_enter(); }
    ~zkl_trace_scope() { zkl_trace_leave(); }
    zkl_trace_scope(const zkl_trace_scope&) = delete;
    zkl_trace_scope& operator=(const zkl_trace_scope&) = delete;
};

// Writes "file:line: message" and a line end to the diagnostic stream, then stops the process.
[[noreturn]] void zkl_assert_failed(const char* file, int line, const char* message);

// The geometry and field layout of the host's video. field_order and field_selection are tri-states:
// 0, 1 or 2, any other value counting as 2.
struct StabiliserVideoDescription {
    int32_t width = 0;
    int32_t height = 0;
    bool interlaced = false;
    int32_t field_order = 0;
    int32_t field_selection = 0;
    float pixel_aspect = 0.0f;
};

// A tri-state as a signed integer: 0 and 1 as themselves, anything else as 2; read back the same way.
void zkl_write_tristate(vsl_b_ostream& os, int32_t value);
void zkl_read_tristate(vsl_b_istream& is, int32_t& value);

// Width and height (unsigned), interlaced (bool), field order and selection (tri-states), pixel aspect
// (float). A read that fails leaves the fields read so far and the stream failed.
void vsl_b_write(vsl_b_ostream& os, const StabiliserVideoDescription& description);
void vsl_b_read(vsl_b_istream& is, StabiliserVideoDescription& description);
