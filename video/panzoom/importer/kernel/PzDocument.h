// The change notifications of the project model: the document every model object registers with as a
// listener, with the batch that collects messages while notifications are suspended.
#pragma once

#include "video/panzoom/importer/app/FxApp.h"
#include "video/panzoom/importer/core/FxArray.h"

#include <cstdint>

namespace panzoom {

// The message listeners get when the project changed; its argument says what (1 image or project
// loaded, 4 render settings applied, 7 everything).
inline constexpr uint32_t kPzChanged = 0x10001;
inline constexpr uint32_t kPzChangedImage = 1;
inline constexpr uint32_t kPzChangedSettings = 4;
inline constexpr uint32_t kPzChangedAll = 7;

// Messages the collecting batch carries.
inline constexpr uint32_t kPzDocumentChanged = 0x10000;
inline constexpr uint32_t kPzViewChanged0 = 0x30000;
inline constexpr int kPzCollectedSlots = 5; // 0x10001, then 0x30000 to 0x30003

class CPzDocument;

// Base of every model object: made, it joins the current document's listeners; destroyed, it leaves.
class CPzListener {
public:
    CPzListener();
    CPzListener(const CPzListener&) = delete;
    CPzListener& operator=(const CPzListener&) = delete;
    virtual ~CPzListener();
    virtual int32_t OnNotify(uint32_t message, uint32_t argument);
};

class CPzDocument : public CFxApp {
public:
    // The document made last becomes the current one.
    CPzDocument();
    ~CPzDocument() override;

    virtual int32_t OnNotify(uint32_t message, uint32_t argument);

    void AddListener(CPzListener* listener);
    // Searched from the end of the list.
    void RemoveListener(CPzListener* listener);
    // Suspended: collected (while collecting) or dropped; else the document, then every listener from
    // the last added to the first.
    void Notify(uint32_t message, uint32_t argument);
    // Sends every collected message that is set, in order 0x10000, 0x10001, 0x30000 to 0x30003.
    void Flush();

    static CPzDocument* Current();

    CFxArray<CPzListener*> listeners{10};
    bool suspended = false;
    bool collecting = false;
    bool collectedChange = false;               // 0x10000
    uint32_t collected[kPzCollectedSlots] = {}; // 0x10001, 0x30000 .. 0x30003
};

} // namespace panzoom
