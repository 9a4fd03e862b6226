// The creatable classes whose interfaces have no members of their own: they can be created, answer
// IDispatch with an empty member table, and do nothing else.
#include "recording/CdxInterfaces.h"
#include "recording/Creators.h"
#include "recording/Frame.h"

#include "outside/com/Automation.h"

struct ICdxAVInfo : com::IDispatch {
protected:
    ~ICdxAVInfo() = default;
};
struct ICdxSCSIDeviceInfo : com::IDispatch {
protected:
    ~ICdxSCSIDeviceInfo() = default;
};
struct ICdiReader : com::IDispatch {
protected:
    ~ICdiReader() = default;
};
struct ICdp : com::IDispatch {
protected:
    ~ICdp() = default;
};

#define CDX_EMPTY_CLASS(Class, Interface)                                                                    \
    template <> const com::DispatchTable& recording::TableOf<Interface>() {                                  \
        static const com::DispatchTable table = {IID_##Interface, #Interface, #Interface " Interface",       \
                                                 nullptr, 0};                                                \
        return table;                                                                                        \
    }                                                                                                        \
    namespace {                                                                                              \
    class Class final : public recording::ComObject<Interface> {                                             \
    public:                                                                                                  \
        explicit Class(com::IUnknown* outer) : ComObject(outer) {}                                           \
    };                                                                                                       \
    }                                                                                                        \
    com::HRESULT recording::Create##Class(com::IUnknown* outer, const com::GUID& iid, void** object) {       \
        return CreateObject<Class>(outer, iid, object);                                                      \
    }

CDX_EMPTY_CLASS(CdxAVInfo, ICdxAVInfo)
CDX_EMPTY_CLASS(CdxSCSIDeviceInfo, ICdxSCSIDeviceInfo)
CDX_EMPTY_CLASS(CdiReader, ICdiReader)
CDX_EMPTY_CLASS(Cdp, ICdp)
