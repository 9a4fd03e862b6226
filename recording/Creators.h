// The creators of the module's classes (the class table's entries), each defined beside its class.
// With an outer object the iid must be IUnknown and the inner unknown is answered.
#pragma once

#include "outside/com/Com.h"

namespace recording {

com::HRESULT CreateCdxDeviceMgr(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxLog(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxHelper(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxDeviceInfo(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxActiveCluster(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxCDChangerRange(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxAVInfo(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxSCSIDeviceInfo(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdiReader(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxNetInfo(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdp(com::IUnknown* outer, const com::GUID& iid, void** object);

} // namespace recording
