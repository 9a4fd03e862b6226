// Progress and cancel for long operations: the implementation that receives absolute progress, the
// copyable tickler that maps a local fraction into its sub-range, counting and splitting.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Receives absolute progress values (nominally 0..1, never clamped here) and holds the cancel flag.
// Owned by whoever created it, never by a Tickler; it must outlive every Tickler that points at it.
class TickleImplBase {
public:
    TickleImplBase() = default;
    TickleImplBase(const TickleImplBase&) = delete;
    TickleImplBase& operator=(const TickleImplBase&) = delete;
    virtual ~TickleImplBase();

    // Re-reports the most recently stored progress value to the client.
    virtual void Refresh() = 0;
    // Receives an absolute progress value. May throw (a user cancel); the exception reaches the
    // worker that ticked unchanged.
    virtual void Progress(double value) = 0;
    // Text of the current phase; the base ignores it.
    virtual void SetStatusText(const std::string& text);

    // The cancel flag; false until an implementation sets it, and never cleared. It may be set by
    // another thread than the one that polls it.
    bool IsCancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

protected:
    // Sets the cancel flag when the client asks to stop.
    void SetCancelled() noexcept { cancelled_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};

// Copyable progress handle: maps a local fraction f to f * scale + offset and hands it to the
// implementation. Nothing is owned; a detached tickler (no implementation) does nothing. Pass it
// down by value or reference, never store it beyond the operation that received it.
class Tickler {
public:
    // Detached: offset 1.0, scale 0.0.
    Tickler() noexcept = default;
    // The full range of the implementation: offset 0.0, scale 1.0.
    explicit Tickler(TickleImplBase* impl) noexcept : impl_(impl), offset_(0.0), scale_(1.0) {}
    // An explicit sub-range of the implementation.
    Tickler(TickleImplBase* impl, double offset, double scale) noexcept
        : impl_(impl), offset_(offset), scale_(scale) {}
    Tickler(const Tickler&) = default;
    Tickler& operator=(const Tickler&) = default;
    // Virtual only so that containers of ticklers destroy cleanly; a tickler owns nothing.
    virtual ~Tickler() = default;

    // The implementation, or null when detached. Ticklers that embed their own implementation
    // point it at that object with AttachImpl and keep this operation unchanged.
    virtual TickleImplBase* GetImpl() const { return impl_; }

    // Reports fraction * scale + offset (multiplied first, then added; not clamped) when attached.
    void Tickle(double fraction) const;
    // Forwards the text when attached.
    void SetStatusText(const std::string& text) const;
    // The implementation's cancel flag; false when detached.
    bool IsCancelled() const;

    double GetOffset() const noexcept { return offset_; }
    double GetScale() const noexcept { return scale_; }

protected:
    void AttachImpl(TickleImplBase* impl) noexcept { impl_ = impl; }

private:
    TickleImplBase* impl_ = nullptr;
    double offset_ = 1.0;
    double scale_ = 0.0;
};

// Counts steps of a whole of `total` steps and reports count / total on every interval-th step,
// as long as count is at most total. Steps beyond total report nothing.
class CountingTickler : public Tickler {
public:
    // Takes the parent's implementation (as its GetImpl answers), offset and scale; count 0. An
    // interval below 1 is taken as 1.
    CountingTickler(const Tickler& parent, int32_t total, int32_t interval);

    // Counts one step and reports when the count is a multiple of the interval and at most the
    // total. An exception from the implementation propagates unchanged; the step stays counted.
    void Step();

    int32_t GetTotal() const noexcept { return total_; }
    int32_t GetCount() const noexcept { return count_; }
    int32_t GetInterval() const noexcept { return interval_; }

private:
    int32_t total_;
    int32_t count_ = 0;
    int32_t interval_;
};

// Splits the parent's range into `count` consecutive equal pieces, in order; 0 gives none. Every
// piece shares the parent's implementation.
std::vector<Tickler> SplitTickler(const Tickler& parent, uint32_t count);
// The same split under the name the planning code uses.
inline std::vector<Tickler> SplitTicklerEvenly(const Tickler& parent, uint32_t count) {
    return SplitTickler(parent, count);
}
// Splits the parent's range into consecutive pieces proportional to the weights, in order; no
// weights give no pieces.
std::vector<Tickler> SplitTicklerByWeights(const Tickler& parent, const std::vector<double>& weights);

// Receives counts of units done (frames of a pipe) rather than fractions, and holds the cancel flag.
// Owned by its creator.
class OpenTicklerImplBase {
public:
    OpenTicklerImplBase() = default;
    OpenTicklerImplBase(const OpenTicklerImplBase&) = delete;
    OpenTicklerImplBase& operator=(const OpenTicklerImplBase&) = delete;
    virtual ~OpenTicklerImplBase();

    // Receives the number of units done (the index of the unit about to be processed).
    virtual void Progress(int64_t units) = 0;

    bool IsCancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

protected:
    void SetCancelled() noexcept { cancelled_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};

// Handle on an OpenTicklerImplBase, possibly empty; copying copies the pointer.
class OpenTickler {
public:
    OpenTickler() noexcept = default;
    explicit OpenTickler(OpenTicklerImplBase* impl) noexcept : impl_(impl) {}

    // Hands the unit count to the implementation when one is set.
    void Tickle(int64_t units) const;
    // The implementation's cancel flag; false when none is set.
    bool IsCancelled() const;

    OpenTicklerImplBase* GetImpl() const noexcept { return impl_; }

private:
    OpenTicklerImplBase* impl_ = nullptr;
};
