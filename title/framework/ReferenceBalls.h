// Reference balls: the one object that owns a bundle of properties, that is, the structure views laid
// over plain records and the clean-up callbacks that free the records. When the ball's last reference
// goes it releases the views first, oldest first, then runs the callbacks, oldest first. The complete
// ball shares its owner's count and its owner's transaction safety, so every view made as a child of
// the ball locks the owner's lock. Also the colour and adornment style records that balls hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "title/framework/Aggregates.h"
#include "title/framework/KeyTables.h"
#include "title/framework/WritableStructures.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

// Frees one plain record of a ball; called with the data it was registered with.
using BallDestroyFunction = void (*)(void* data);

class ReferenceBall_base : public HasDestroyCode,
                           public virtual Lumaret::ReferenceCount,
                           public virtual Lumaret::ThreadSafety {
public:
    struct DestroyCallback {
        void* data;
        BallDestroyFunction function;
    };

    // Takes over one reference the caller holds on the view (null is kept and skipped). Not locked:
    // views are added while the ball is built, before it is shared.
    void AddReference(Lumaret::ReferenceCount* view);
    // Under the ball's write lock (the owner's): appends the callback.
    void AddDestroyCallback(void* data, BallDestroyFunction function);

    // Releases every view, oldest first, then runs every callback, oldest first; entries added
    // meanwhile are reached, and both lists end freed.
    void RunDestroyCode();

    // The views held, in the order added, and the callbacks' room (0 once freed).
    const std::vector<Lumaret::ReferenceCount*>& HeldViews() const { return references_; }
    size_t CallbackCapacity() const { return callbacks_.capacity(); }

private:
    void DestroyCode() override { RunDestroyCode(); }

    std::vector<Lumaret::ReferenceCount*> references_;
    std::vector<DestroyCallback> callbacks_;
};

// The ball editors create: counted with its owner (Aggregates), locked and notified through its
// transaction-safety owner, and a link of the report chain under its parent link. Born with one
// reference, its creator's.
class SuperReferenceBall final : public virtual ReferenceBall_base,
                                 public virtual AggregateTransactionSafety,
                                 public virtual AggregateReferenceCount,
                                 public virtual ReportBackerSimple {
public:
    SuperReferenceBall(Lumaret::TransactionSafety* safetyOwner, Lumaret::ReferenceCount* countOwner,
                       const char* name)
        : AggregateTransactionSafety(safetyOwner), AggregateReferenceCount(countOwner, "SuperReferenceBall"),
          name_(name) {}
    // An editor's ball: the locks of the context, counted on its own (references: the one the creator
    // holds, always 1), reporting to the parent link (null: reports end here) with the value 0.
    SuperReferenceBall(Lumaret::TransactionSafety* context, ReportBacker* parent, const char* name,
                       int32_t references)
        : SuperReferenceBall(context, static_cast<Lumaret::ReferenceCount*>(nullptr), name) {
        static_cast<void>(references);
        if (parent != nullptr) SetParent(parent, 0);
    }

    const char* Name() const { return name_; }
    Lumaret::TransactionSafety* SafetyFace() { return static_cast<Lumaret::TransactionSafety*>(this); }
    Lumaret::ReferenceCount* CountFace() { return static_cast<Lumaret::ReferenceCount*>(this); }

private:
    const char* const name_;
};

// A colour: four reals, each 0 to 1 (structure type 1).
struct ColourRecord {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;
};

inline constexpr int32_t kColourStructureType = 0x1;
inline constexpr int32_t kAdornmentStyleType = 0x10956;
inline constexpr int32_t kOutlinedAdornmentStyleType = 0x10960;

// The colour's key table over a ColourRecord: "red", "green", "blue", "alpha", reals.
extern const KeyTableRow kColourKeys[4];

// Fills the colour from a packed colour: alpha in the highest byte, then red, green, blue; each byte
// times 1/255.
void ColourFromPacked(uint32_t packed, ColourRecord* colour);

// A child structure of the ball over [recordStart, recordEnd) with the table, its children linked to
// its report chain, and its reference handed to the ball: the structure (borrowed from the ball), or
// null when it cannot be made.
Lumaret::Structure* CreateBallChild(SuperReferenceBall* ball, void* recordStart, void* recordEnd,
                                    const KeyTableRow* first, const KeyTableRow* last, int32_t structureType);

// The first byte past a record: the end of the memory a child structure over the record reads.
template <class Record> void* RecordEnd(Record* record) {
    return reinterpret_cast<unsigned char*>(record) + sizeof(Record);
}

// An adornment style (structure type 0x10956): "colour" (a colour structure), "on", "blinking".
struct AdornmentStyle {
    ColourRecord colour{0.0, 0.8, 0.0, 0.9};
    uint8_t on = 1;
    uint8_t blinking = 0;
    Lumaret::Structure* structure = nullptr;       // held by the ball
    Lumaret::Structure* colourStructure = nullptr; // held by the ball

    // Creates the colour's structure, then the style's, both held by the ball; false when one of them
    // cannot be made.
    bool Initialise(SuperReferenceBall* ball);
};

// An outlined adornment style (structure type 0x10960): "colour", "inner colour", "outer colour",
// "on", "blinking".
struct OutlinedAdornmentStyle {
    ColourRecord colour{0.0, 0.8, 0.0, 0.9};
    ColourRecord innerColour{0.8, 0.0, 0.0, 0.4};
    ColourRecord outerColour{0.0, 0.0, 0.8, 0.6};
    uint8_t on = 1;
    uint8_t blinking = 0;
    Lumaret::Structure* structure = nullptr;
    Lumaret::Structure* colourStructure = nullptr;
    Lumaret::Structure* innerColourStructure = nullptr;
    Lumaret::Structure* outerColourStructure = nullptr;

    // The three colours' structures in their order, then the style's, each held by the ball.
    bool Initialise(SuperReferenceBall* ball);
};

} // namespace Lumaret::Implementation
