// Progress and cancel for long operations: tickling, counting and splitting into sub-ranges.
#include "dvd/operations/streams/Tickler.h"

TickleImplBase::~TickleImplBase() = default;

void TickleImplBase::SetStatusText(const std::string&) {}

void Tickler::Tickle(double fraction) const {
    if (impl_) impl_->Progress(fraction * scale_ + offset_);
}

void Tickler::SetStatusText(const std::string& text) const {
    if (impl_) impl_->SetStatusText(text);
}

bool Tickler::IsCancelled() const {
    return impl_ != nullptr && impl_->IsCancelled();
}

CountingTickler::CountingTickler(const Tickler& parent, int32_t total, int32_t interval)
    : Tickler(parent.GetImpl(), parent.GetOffset(), parent.GetScale()), total_(total),
      // An interval of 0 would make every step divide by zero; below 1 counts as every step.
      interval_(interval < 1 ? 1 : interval) {}

void CountingTickler::Step() {
    ++count_;
    if (count_ % interval_ != 0) return;
    if (count_ <= total_) Tickle(double(count_) / double(total_));
}

std::vector<Tickler> SplitTickler(const Tickler& parent, uint32_t count) {
    std::vector<Tickler> pieces;
    if (count == 0) return pieces;
    pieces.reserve(count);
    TickleImplBase* impl = parent.GetImpl();
    const double step = parent.GetScale() / double(count);
    double offset = parent.GetOffset();
    for (uint32_t i = 0; i < count; ++i) {
        pieces.emplace_back(impl, offset, step);
        offset += step;
    }
    return pieces;
}

std::vector<Tickler> SplitTicklerByWeights(const Tickler& parent, const std::vector<double>& weights) {
    std::vector<Tickler> pieces;
    if (weights.empty()) return pieces;
    pieces.reserve(weights.size());
    double sum = 0.0;
    for (double weight : weights) sum += weight;
    const double factor = 1.0 / sum;
    TickleImplBase* impl = parent.GetImpl();
    double offset = parent.GetOffset();
    for (double weight : weights) {
        const double scale = (factor * weight) * parent.GetScale();
        pieces.emplace_back(impl, offset, scale);
        offset += scale;
    }
    return pieces;
}

OpenTicklerImplBase::~OpenTicklerImplBase() = default;

void OpenTickler::Tickle(int64_t units) const {
    if (impl_) impl_->Progress(units);
}

bool OpenTickler::IsCancelled() const {
    return impl_ != nullptr && impl_->IsCancelled();
}
