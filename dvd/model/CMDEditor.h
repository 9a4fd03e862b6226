// Editors of a project's named general-register bit fields: the "CMD" node, its "bf" records and their list.
#pragma once

#include <cstdint>

#include "dvd/model/RegisterBitFieldSchemas.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vocabulary/SystemRegisterBitFields.h"

// One named bit field of a general parameter register: the register, the position of its lowest bit
// and its largest value, all read afresh from the node on every call (an absent key reads 0). The
// stored values are 32-bit and may be anything a file holds; every derived value is 16 bits and is
// what SystemRegisterBitFields::DeriveValues gives for them: the mask is formed in 64 bits and cut
// to 16, and an offset of 16 or more gives mask 0 and lowest bit 0. A view: it never owns the node.
class GPRMBitFieldEditor : public DravelCore::GPRMBitFieldEditorBase {
public:
    GPRMBitFieldEditor() noexcept = default;
    explicit GPRMBitFieldEditor(const EditorLocator& locator) : GPRMBitFieldEditorBase(locator) {}
    EditorBase* Clone() const override { return new GPRMBitFieldEditor(*this); }

    // Significant bits of MaxValue: 0 for 0, else its highest set bit's position plus one (0 to 32).
    uint16_t GetWidth() const;
    // ((1 << width) - 1) << BitOffset, cut to 16 bits.
    uint16_t GetMask() const;
    // The 16-bit complement of GetMask.
    uint16_t GetInvertedMask() const;
    // 1 << BitOffset, cut to 16 bits.
    uint16_t GetLowestBit() const;
    // By selector (SystemRegisterBitFields::PropertyIndex): 1 MaxValue, 2 GPRM, 3 mask, 4 inverted
    // mask, 5 lowest bit, 6 BitOffset, 7 width, each cut to 16 bits; any other selector gives 0.
    uint16_t GetProperty(int32_t selector) const;

    // The three stored values, uncut, as the command compiler's lookup takes them.
    SystemRegisterBitFields::ProjectBitField GetBitField() const;

private:
    void Derive(uint16_t (&values)[SystemRegisterBitFields::kPropertyCount]) const;
};

// The "bf" records of a CMD node; each element's node name is its field's name.
class GPRMBitFieldArray : public EditorArray<GPRMBitFieldEditor> {
public:
    using EditorArray<GPRMBitFieldEditor>::EditorArray;
    EditorBase* Clone() const override { return new GPRMBitFieldArray(*this); }
};

// The project's command-editor settings (the root's "cmdEditor"): its named register bit fields.
class CMDEditor : public DravelCore::CMDEditorBase {
public:
    CMDEditor() noexcept = default;
    explicit CMDEditor(const EditorLocator& locator) : CMDEditorBase(locator) {}
    EditorBase* Clone() const override { return new CMDEditor(*this); }

    // Start-up, in this order: a default CMDEditor as the CMD prototype, a GPRMBitFieldArray as the
    // "bf" list prototype, a default GPRMBitFieldEditor as the GPRMBitField prototype.
    static void RegisterPrototypes();

    // `out` becomes the list editor over GPRMBitFields (the array is created, as an undoable
    // change, when absent).
    void GetGPRMBitFieldArray(GPRMBitFieldArray& out);

    // The lookup SystemRegisterBitFields::BitFieldValue takes for this project's fields: the record
    // that GPRMBitFieldArray::FindByName finds for a name (node names ignore case), or none; an
    // empty name finds none (so the compiler reports it as an undefined field). It keeps a copy
    // of this editor and reads the records on each call, so it sees later changes; it must not be
    // called after the project tree is gone (the editor is then invalid and the call throws
    // BadEditorExcept). An unbound editor gives a lookup that finds nothing.
    SystemRegisterBitFields::ProjectBitFieldLookup GetProjectBitFieldLookup() const;
};
