// Class factories of the graph manager and the system filters of the stand-in (internal to it).
#pragma once

#include "outside/dshow/Graph.h"

namespace dshow {

HRESULT CreateFilterGraph(const GUID& iid, void** object);
HRESULT CreateNullRenderer(const GUID& iid, void** object);
HRESULT CreateSampleGrabber(const GUID& iid, void** object);
HRESULT CreateAsyncReader(const GUID& iid, void** object);
HRESULT CreateOverlayMixer(const GUID& iid, void** object);
HRESULT CreateOverlayMixer2(const GUID& iid, void** object);
HRESULT CreateVideoRenderer(const GUID& iid, void** object);
HRESULT CreateAudioRenderer(const GUID& iid, void** object);
HRESULT CreateCaptureGraphBuilder2(const GUID& iid, void** object);
HRESULT CreateXml2Dex(const GUID& iid, void** object);
// Puts the system device enumerator and the Smart Tee in the class table.
void RegisterDeviceEnumerator();
void RegisterSmartTee();
// Puts the Infinite Pin Tee and the DV Splitter in the class table.
void RegisterDeviceTees();

// The host path of a Windows path of an existing regular file; empty when there is none.
std::string HostFilePath(const std::u16string& windowsPath);
// The error result of a failed Windows call: 0x8007xxxx with the code.
inline HRESULT ResultFromWin32(uint32_t code) {
    return code == 0 ? com::kSOk : HRESULT(0x80070000u | (code & 0xFFFFu));
}

} // namespace dshow
