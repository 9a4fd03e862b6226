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
com::HRESULT CreateCdxCDReader(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxCDWriter(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxAVInfo(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxSCSIDeviceInfo(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdiReader(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdp(com::IUnknown* outer, const com::GUID& iid, void** object);

com::HRESULT CreateCdxMedium(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxMediumLabel(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxTrack(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxSession(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxTOC(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxCDDBInfo(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxCDDBEntry(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxReaderImport(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxNetInfo(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdxTextAlbum(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdpFileSysNode(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdpImageData(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdpDBFSysInterface(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdpDvdFileSysInterface(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdpVcdFileSysInterface(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdpFileData(com::IUnknown* outer, const com::GUID& iid, void** object);
com::HRESULT CreateCdi(com::IUnknown* outer, const com::GUID& iid, void** object);

} // namespace recording
