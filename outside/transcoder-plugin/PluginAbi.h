// The calling interface between the engine and its transcoder plug-ins: the dispatcher type, the
// selectors, the records that cross it and the mapping of stream status codes to engine errors.
#pragma once

#include <cstdint>

// The one entry point every plug-in exports by its plain name "TPEncAPIDispatcher". unit 0 addresses
// the library, 1 its encoder unit. Pointer arguments travel in arg1/arg2, which are pointer-sized on
// this platform (the order of the four arguments is fixed). Answers 0 for success, else an error code.
using PluginDispatcher = int32_t (*)(int32_t unit, uint32_t selector, intptr_t arg1, intptr_t arg2);

// The exported name of the dispatcher.
inline constexpr const char* kPluginDispatcherName = "TPEncAPIDispatcher";

// The handshake value the engine sends with 'SERB'; plug-ins written for this engine expect exactly it.
inline constexpr int32_t kPluginHandshake = 0x54455352;

// A four-character code as a 32-bit number, the first character in the most significant byte.
constexpr uint32_t PluginSelector(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Every selector the engine sends, in the order it uses them.
namespace PluginSel {
inline constexpr uint32_t kSERB = PluginSelector("SERB");
inline constexpr uint32_t kINIT = PluginSelector("INIT");
inline constexpr uint32_t kGVER = PluginSelector("GVER");
inline constexpr uint32_t kUSTS = PluginSelector("USTS");
inline constexpr uint32_t kGNAM = PluginSelector("GNAM");
inline constexpr uint32_t kIPSP = PluginSelector("IPSP");
inline constexpr uint32_t kIPAV = PluginSelector("IPAV");
inline constexpr uint32_t kGPTP = PluginSelector("GPTP");
inline constexpr uint32_t kGPAR = PluginSelector("GPAR");
inline constexpr uint32_t kSPAR = PluginSelector("SPAR");
inline constexpr uint32_t kGPDF = PluginSelector("GPDF");
inline constexpr uint32_t kGPMN = PluginSelector("GPMN");
inline constexpr uint32_t kGPMX = PluginSelector("GPMX");
inline constexpr uint32_t kGPSP = PluginSelector("GPSP");
inline constexpr uint32_t kISSP = PluginSelector("ISSP");
inline constexpr uint32_t kOSSP = PluginSelector("OSSP");
inline constexpr uint32_t kISOP = PluginSelector("ISOP");
inline constexpr uint32_t kDSOP = PluginSelector("DSOP");
inline constexpr uint32_t kOSOP = PluginSelector("OSOP");
inline constexpr uint32_t kSSOP = PluginSelector("SSOP");
inline constexpr uint32_t kPREP = PluginSelector("PREP");
inline constexpr uint32_t kDSPL = PluginSelector("DSPL");
inline constexpr uint32_t kDSXF = PluginSelector("DSXF");
inline constexpr uint32_t kISNA = PluginSelector("ISNA");
inline constexpr uint32_t kISND = PluginSelector("ISND");
inline constexpr uint32_t kSSPL = PluginSelector("SSPL");
inline constexpr uint32_t kSSXF = PluginSelector("SSXF");
inline constexpr uint32_t kOSPL = PluginSelector("OSPL");
inline constexpr uint32_t kOSXF = PluginSelector("OSXF");
inline constexpr uint32_t kDRAN = PluginSelector("DRAN");
inline constexpr uint32_t kISCL = PluginSelector("ISCL");
inline constexpr uint32_t kDSCL = PluginSelector("DSCL");
inline constexpr uint32_t kOSCL = PluginSelector("OSCL");
inline constexpr uint32_t kSSCL = PluginSelector("SSCL");
inline constexpr uint32_t kTERM = PluginSelector("TERM");
} // namespace PluginSel

// Data kinds announced when streams are opened: pictures for the input, 0 for every other stream.
inline constexpr int32_t kPluginKindPicture = 4;
inline constexpr int32_t kPluginKindOther = 0;

// The records below are in-memory records handed to the plug-in by address; their fields keep the
// interface's order. They are never stored or sent as bytes.

// Filled by the plug-in; the engine reads only word 4 (0 = a version this engine accepts).
struct PluginVersionInfo {
    int32_t words[6] = {};
};

// Size of the name buffer of 'GNAM', preset to "Plugin" and zero bytes.
inline constexpr int32_t kPluginNameBytes = 256;

// Most values a 'GPSP' list holds.
inline constexpr int32_t kPluginParamListMax = 255;

// The allowed values of a list parameter: word 0 the plug-in's, then the count and the values.
struct PluginParamList {
    int32_t reserved = 0;
    int32_t count = 0;
    int32_t values[kPluginParamListMax] = {};
};

// The record of the four stream-open selectors. kind: kPluginKindPicture or kPluginKindOther.
struct PluginStreamOpenInfo {
    int32_t reserved = 0;
    int32_t flags = 0;
    int32_t kind = 0;
};

// Filled by the poll selectors: byteCount is free room (dynamic parameters) or bytes ready
// (headers, output); blockSize the output block size; status a code for PluginStatusToError.
struct PluginStreamStatus {
    int32_t reserved = 0;
    int32_t byteCount = 0;
    int32_t blockSize = 0;
    int32_t status = 0;
};

// The record of the transfer selectors: where the data is and how many bytes move.
struct PluginTransferInfo {
    int32_t reserved = 0;
    void* data = nullptr;
    int32_t byteCount = 0;
};

// One picture handed to the plug-in with 'ISNA'. pixels is the first byte of a 24-bit DIB: rows of
// blue, green, red bytes, bottom row first, each row padded to a multiple of 4 bytes. The plug-in
// sets *released to non-zero once it no longer reads the pixels; until then the engine keeps them.
struct PluginHostPicture {
    int32_t* released = nullptr;
    uint8_t* pixels = nullptr;
    int32_t frameNumber = 0;
    int32_t kind = 1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 24;
};

// A dynamic encoder parameter, carried unread (12 bytes).
struct HostDynamicParam {
    int32_t words[3] = {};
};
static_assert(sizeof(HostDynamicParam) == 12);

// One piece of header information from the encoder, carried unread (28 bytes).
struct msHdrInfoStruct {
    int32_t words[7] = {};
};
static_assert(sizeof(msHdrInfoStruct) == 28);

// Engine error for a stream status code: 0 none, -1 -> -12, -2 -> -10, -3 -> -11, other -> -8.
constexpr int32_t PluginStatusToError(int32_t status) {
    switch (status) {
    case 0:
        return 0;
    case -1:
        return -12;
    case -2:
        return -10;
    case -3:
        return -11;
    default:
        return -8;
    }
}
