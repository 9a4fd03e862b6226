// The names and sentences of the result codes the Direct3D stand-in and its callers meet.
#include "outside/direct3d/Direct3D9.h"

namespace d3d9 {

namespace {

// Both texts are string literals, so the pointers the lookups hand out stay valid for the whole
// run and callers must not free them.
struct ErrorRow {
    HRESULT code;
    const char* name;
    const char* description;
};

// One row per code, as the devices here answer them, then the general COM codes.
constexpr ErrorRow kErrors[] = {
    {kOk, "S_OK", "The call succeeded."},
    {kErrDeviceLost, "D3DERR_DEVICELOST", "The device was lost and cannot be reset yet; nothing is drawn."},
    {kErrDeviceNotReset, "D3DERR_DEVICENOTRESET", "The device was lost and can be reset now."},
    {kErrNotAvailable, "D3DERR_NOTAVAILABLE", "The device does not offer the requested kind or feature."},
    {kErrInvalidCall, "D3DERR_INVALIDCALL",
     "A parameter or the state of the device does not allow the call."},
    {kErrOutOfVideoMemory, "D3DERR_OUTOFVIDEOMEMORY", "The display memory cannot hold the resource."},
    {kErrWasStillDrawing, "D3DERR_WASSTILLDRAWING", "The surface is still in use by an earlier operation."},
    {kErrDriverInternalError, "D3DERR_DRIVERINTERNALERROR", "The display driver failed inside."},
    {com::kEFail, "E_FAIL", "The call failed without naming why."},
    {com::kEOutOfMemory, "E_OUTOFMEMORY", "There is not enough memory for the call."},
    {com::kEInvalidArg, "E_INVALIDARG", "An argument is not valid."},
    {com::kENotImpl, "E_NOTIMPL", "The call is not implemented."},
    {com::kENoInterface, "E_NOINTERFACE", "The object does not offer that interface."},
};

// Compares the whole code, not just success or failure: 1 (S_FALSE) is a success code too, yet it
// does not match the kOk row and gives null. Both callers must replace that null with their own
// fallback text.
const ErrorRow* Find(HRESULT result) {
    // The row is bound by reference because its address is returned; a copy would die with the
    // loop and leave the pointer dangling.
    for (const ErrorRow& row : kErrors)
        if (row.code == result) return &row;
    return nullptr;
}

} // namespace

// Never null, so the result can go straight into a message. 0x8876086C gives "D3DERR_INVALIDCALL".
const char* DXGetErrorString9A(HRESULT result) {
    const ErrorRow* row = Find(result);
    return row != nullptr ? row->name : "Unknown";
}

// Searches the same table as the name lookup, so a code's name and sentence come from one row.
const char* DXGetErrorDescription9A(HRESULT result) {
    const ErrorRow* row = Find(result);
    return row != nullptr ? row->description : "Unknown error.";
}

} // namespace d3d9
