// Diagnostic scopes, the assertion reporter and the video description's stored form.
#include "video/stabiliser/zkl/FeatureServices.h"

#include <cstdlib>
#include <ostream>

namespace {

// The string is built on the first call, so a scope entered while other static objects are still
// being constructed finds it ready; entering and leaving scopes both change this one string.
std::string& Indentation() {
    static std::string indentation;
    return indentation;
}

} // namespace

std::ostream& zkl_diagnostics() {
    // A stream without a buffer is bad from the start and writes nowhere.
    static std::ostream stream(nullptr);
    return stream;
}

const std::string& zkl_trace_indentation() {
    return Indentation();
}

void zkl_trace_enter() {
    Indentation().append(2, ' ');
}

void zkl_trace_leave() {
    std::string& indentation = Indentation();
    // The size is unsigned, so taking 2 from an empty string would wrap to a huge length; the test
    // makes an unmatched leave do nothing.
    indentation.resize(indentation.size() >= 2 ? indentation.size() - 2 : 0);
}

void zkl_assert_failed(const char* file, int line, const char* message) {
    zkl_diagnostics() << file << ":" << line << ": " << message << std::endl;
    std::abort();
}

void zkl_write_tristate(vsl_b_ostream& os, int32_t value) {
    vsl_b_write(os, value == 0 || value == 1 ? value : int32_t(2));
}

void zkl_read_tristate(vsl_b_istream& is, int32_t& value) {
    // Reading into a local keeps the caller's value untouched when the stream has failed before or
    // during the read.
    int32_t stored = 0;
    if (!is) return;
    vsl_b_read(is, stored);
    if (!is) return;
    value = stored == 0 || stored == 1 ? stored : 2;
}

void vsl_b_write(vsl_b_ostream& os, const StabiliserVideoDescription& description) {
    // The reader takes the fields in exactly this order and nothing in the stream marks them, so
    // both functions must change together.
    vsl_b_write(os, uint32_t(description.width));
    vsl_b_write(os, uint32_t(description.height));
    vsl_b_write(os, description.interlaced);
    zkl_write_tristate(os, description.field_order);
    zkl_write_tristate(os, description.field_selection);
    vsl_b_write(os, description.pixel_aspect);
}

void vsl_b_read(vsl_b_istream& is, StabiliserVideoDescription& description) {
    // Starting from the current dimensions means that a read which assigns nothing leaves them as
    // they were.
    uint32_t width = uint32_t(description.width), height = uint32_t(description.height);
    vsl_b_read(is, width);
    vsl_b_read(is, height);
    description.width = int32_t(width);
    description.height = int32_t(height);
    vsl_b_read(is, description.interlaced);
    zkl_read_tristate(is, description.field_order);
    zkl_read_tristate(is, description.field_selection);
    vsl_b_read(is, description.pixel_aspect);
}
