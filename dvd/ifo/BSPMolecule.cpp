// The row-driven record protocol shared by every binary record class.
#include "dvd/ifo/BSPMolecule.h"

#include <cstring>
#include <stdexcept>
#include <string>

BSPMolecule::~BSPMolecule() = default;

uint32_t BSPMolecule::CountOf(const BSPRow& row) {
    if (row.count.rule == BSPCountRule::Fixed) return row.count.fixed;
    if (row.count.rule == BSPCountRule::Computed)
        return row.count.compute != nullptr ? row.count.compute(*this) : 0;
    const BSPAtom* field = row.count.field != nullptr ? row.count.field(*this) : nullptr;
    if (field == nullptr) return 0;
    const uint32_t value = field->Get();
    switch (row.count.rule) {
    case BSPCountRule::Value:
        return value;
    case BSPCountRule::End12:
        return TableCountFromEnd12(value);
    case BSPCountRule::End4:
        return TableCountFromEnd4(value);
    case BSPCountRule::Present:
        return value != 0 ? 1 : 0;
    case BSPCountRule::Fixed:
    case BSPCountRule::Computed:
        break;
    }
    return 0;
}

void BSPMolecule::Bind(uint8_t** cursor, BSPMolecule* parent, std::size_t held) {
    const bool outside = cursor != nullptr && *cursor != nullptr;
    if (outside && held != kUnlimited && held < ownSize_)
        throw std::range_error(std::string(layout_->name) + ": the fixed part needs " +
                               std::to_string(ownSize_) + " bytes, the area holds " + std::to_string(held));
    parent_ = parent;
    bound_ = true;
    uint8_t* target;
    if (outside) {
        target = *cursor;
        if (data_ == target) return;
    } else {
        if (data_ == own_) return;
        std::memset(own_, 0, ownSize_);
        target = own_;
        held = kUnlimited;
    }
    data_ = target;
    held_ = held;

    // The fixed part: fields, reserved runs, embedded records and in-place arrays at the local cursor. A
    // sub-record may use what is left of the area.
    uint8_t* byte = target;
    uint32_t bit = 0;
    auto left = [&] {
        return held == kUnlimited ? kUnlimited : held - static_cast<std::size_t>(byte - target);
    };
    auto requireByteBoundary = [&] {
        if (bit != 0)
            throw std::logic_error(std::string(layout_->name) +
                                   ": sub-record does not start on a byte boundary");
    };
    for (const BSPRow& row : layout_->rows) {
        switch (row.kind) {
        case BSPRowKind::Field:
            row.atom(*this).Attach(byte, bit, row.width);
            break;
        case BSPRowKind::Reserved:
            BSPSkip(byte, bit, row.width);
            break;
        case BSPRowKind::Embedded:
            requireByteBoundary();
            row.embedded(*this).Bind(&byte, this, left());
            break;
        case BSPRowKind::Array:
            requireByteBoundary();
            row.vector.resize(*this, row.count.fixed);
            for (std::size_t i = 0; i < row.count.fixed; ++i)
                row.vector.entry(*this, i).Bind(&byte, this, left());
            break;
        case BSPRowKind::List:
        case BSPRowKind::Owned:
            break;
        }
    }
    const auto covered = static_cast<std::size_t>(byte - target);
    if (bit != 0 || covered != ownSize_)
        throw std::logic_error(std::string(layout_->name) + ": rows cover " +
                               std::to_string(covered * 8 + bit) + " bits, the fixed part is " +
                               std::to_string(ownSize_) + " bytes");

    // The lists: sized from their count sources, every entry in its own storage. On an area of known length
    // the entries counted by this record's fields must fit behind its fixed part (checked before anything
    // is allocated); a fixed count or a table's presence says nothing about these bytes.
    if (held != kUnlimited) {
        uint64_t need = 0;
        for (const BSPRow& row : layout_->rows) {
            if (row.kind != BSPRowKind::List || row.count.rule == BSPCountRule::Fixed ||
                row.count.rule == BSPCountRule::Present)
                continue;
            need += uint64_t{CountOf(row)} * row.vector.entrySize();
        }
        if (need > held - ownSize_) {
            for (const BSPRow& row : layout_->rows)
                if (row.kind == BSPRowKind::List) row.vector.resize(*this, 0);
            throw std::range_error(std::string(layout_->name) + ": the counted entries need " +
                                   std::to_string(need) + " bytes, the area holds " +
                                   std::to_string(held - ownSize_) + " after the fixed part");
        }
    }
    for (const BSPRow& row : layout_->rows) {
        if (row.kind == BSPRowKind::Owned) {
            uint8_t* none = nullptr;
            row.embedded(*this).Bind(&none, this);
            continue;
        }
        if (row.kind != BSPRowKind::List) continue;
        const uint32_t n = CountOf(row);
        row.vector.resize(*this, n);
        for (std::size_t i = 0; i < n; ++i) {
            uint8_t* none = nullptr;
            row.vector.entry(*this, i).Bind(&none, this);
        }
    }
    if (outside) *cursor = byte;
}

void BSPMolecule::CopyFrom(const BSPMolecule& other) {
    if (other.layout_ != layout_)
        throw std::invalid_argument(std::string(layout_->name) + ": cannot copy from a " +
                                    other.layout_->name);
    if (!other.bound_) throw std::range_error("BitEngineGet32:  Buffer not set");
    if (!bound_) throw std::range_error("BitEngineSet32:  Buffer not set");
    auto& source = const_cast<BSPMolecule&>(other); // the row accessors take records for reading and writing
    for (const BSPRow& row : layout_->rows) {
        switch (row.kind) {
        case BSPRowKind::Field: {
            BSPAtom& to = row.atom(*this);
            const BSPAtom& from = row.atom(source);
            if (row.codec == BSPCodec::BCD) {
                to.SetBCD(from.GetBCD());
            } else if (row.codec == BSPCodec::BCD6) {
                to.SetBCD6(from.GetBCD6());
            } else if (row.width > 32) {
                to.Set64(from.Get64());
            } else {
                to.Set(from.Get());
            }
            break;
        }
        case BSPRowKind::Reserved:
            break;
        case BSPRowKind::Embedded:
        case BSPRowKind::Owned:
            row.embedded(*this).CopyFrom(row.embedded(source));
            break;
        case BSPRowKind::Array: {
            // Bound inside the fixed part, so both sides hold the class's fixed count.
            const std::size_t n = row.vector.length(source);
            for (std::size_t i = 0; i < n && i < row.vector.length(*this); ++i)
                row.vector.entry(*this, i).CopyFrom(row.vector.entry(source, i));
            break;
        }
        case BSPRowKind::List: {
            const std::size_t n = row.vector.length(source);
            row.vector.resize(*this, n);
            for (std::size_t i = 0; i < n; ++i) {
                BSPMolecule& entry = row.vector.entry(*this, i);
                uint8_t* none = nullptr;
                entry.Bind(&none, this); // new entries get their own zeroed storage; bound ones stay
                entry.CopyFrom(row.vector.entry(source, i));
            }
            break;
        }
        }
    }
}

void BSPMolecule::Clear() {
    for (const BSPRow& row : layout_->rows) {
        switch (row.kind) {
        case BSPRowKind::Field:
            if (row.width > 32) {
                row.atom(*this).Set64(row.clearValue);
            } else {
                row.atom(*this).Set(static_cast<uint32_t>(row.clearValue));
            }
            break;
        case BSPRowKind::Reserved:
            break;
        case BSPRowKind::Embedded:
        case BSPRowKind::Owned:
            row.embedded(*this).Clear();
            break;
        case BSPRowKind::Array:
        case BSPRowKind::List:
            for (std::size_t i = 0, n = row.vector.length(*this); i < n; ++i)
                row.vector.entry(*this, i).Clear();
            break;
        }
    }
    if (layout_->hooks.clear != nullptr) layout_->hooks.clear(*this);
}

uint32_t BSPMolecule::Layout(uint32_t offset, BSPMolecule* parent) {
    if (layout_->hooks.layout != nullptr) return layout_->hooks.layout(*this, offset, parent);
    return LayoutRows(offset, parent);
}

uint32_t BSPMolecule::LayoutRows(uint32_t offset, BSPMolecule* parent) {
    parent_ = parent;
    offset += ownSize_;
    for (const BSPRow& row : layout_->rows) {
        if (row.kind == BSPRowKind::Owned) {
            offset = row.embedded(*this).Layout(offset, this);
            continue;
        }
        if (row.kind != BSPRowKind::List) continue;
        const std::size_t n = row.vector.length(*this);
        if (row.count.rule == BSPCountRule::Computed && row.count.store != nullptr)
            row.count.store(*this, static_cast<uint32_t>(n));
        if (row.count.storedByLayout && row.count.field != nullptr) {
            if (BSPAtom* field = row.count.field(*this)) {
                const auto count = static_cast<uint32_t>(n);
                switch (row.count.rule) {
                case BSPCountRule::Value:
                    field->Set(count);
                    break;
                case BSPCountRule::End12:
                    field->Set(TableEndFromCount12(count));
                    break;
                case BSPCountRule::End4:
                    field->Set(TableEndFromCount4(count));
                    break;
                case BSPCountRule::Present:
                case BSPCountRule::Fixed:
                case BSPCountRule::Computed:
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < n; ++i) offset = row.vector.entry(*this, i).Layout(offset, this);
    }
    return offset;
}

uint32_t BSPMolecule::Size(uint32_t offset) const {
    if (layout_->hooks.size != nullptr) return layout_->hooks.size(*this, offset);
    return SizeRows(offset);
}

uint32_t BSPMolecule::SizeRows(uint32_t offset) const {
    offset += ownSize_;
    auto& self = const_cast<BSPMolecule&>(*this); // the row accessors are shared with the writing steps
    for (const BSPRow& row : layout_->rows) {
        if (row.kind == BSPRowKind::Owned) {
            offset = row.embedded(self).Size(offset);
            continue;
        }
        if (row.kind != BSPRowKind::List) continue;
        for (std::size_t i = 0, n = row.vector.length(self); i < n; ++i)
            offset = row.vector.entry(self, i).Size(offset);
    }
    return offset;
}

void BSPMolecule::Write(std::ostream& stream, bool layOutFirst) {
    if (layOutFirst) Layout(0, this);
    if (layout_->hooks.write != nullptr) {
        layout_->hooks.write(*this, stream);
    } else {
        WriteRows(stream);
    }
}

void BSPMolecule::WriteRows(std::ostream& stream) const {
    if (data_ == nullptr) throw std::range_error("BSPWriteBytes:  Buffer not set");
    BSPWriteBytes(stream, data_, ownSize_);
    auto& self = const_cast<BSPMolecule&>(*this);
    for (const BSPRow& row : layout_->rows) {
        if (row.kind == BSPRowKind::Owned) {
            row.embedded(self).Write(stream, false);
            continue;
        }
        if (row.kind != BSPRowKind::List) continue;
        for (std::size_t i = 0, n = row.vector.length(self); i < n; ++i)
            row.vector.entry(self, i).Write(stream, false);
    }
}

void BSPMolecule::CopyConstructFrom(const BSPMolecule& source) {
    if (!source.bound_) return;
    uint8_t* none = nullptr;
    Bind(&none, nullptr);
    CopyFrom(source);
}

void BSPMolecule::AssignFrom(const BSPMolecule& source) {
    if (&source == this || !source.bound_) return;
    uint8_t* none = nullptr;
    Bind(&none, nullptr);
    CopyFrom(source);
}
