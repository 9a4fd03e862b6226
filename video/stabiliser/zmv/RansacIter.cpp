// The RANSAC iteration controller and its two sample generators.
#include "video/stabiliser/zmv/RansacIter.h"

#include "video/stabiliser/zmv/Ranlib.h"

#include <algorithm>
#include <cmath>

// Supplies index samples to a search loop and decides when that loop may stop. The controller
// draws a first sample when constructed; the caller scores it, passes the result to offer(), calls
// next() for another and repeats until done(). An accepted offer recomputes the required count
// through required(), and done() compares that with the counters unless the run is exhaustive.
void zmv_ransac_iter_sample_generator_default::init(int k, int n) {
    k_ = k;
    n_ = n;
    random_ = false;
    count_ = 0;
}

int zmv_ransac_iter_sample_generator_default::next(int* out) {
    const unsigned c = unsigned(count_);
    const unsigned n = unsigned(n_);
    const unsigned spread = n / unsigned(k_);
    if (!random_) {
        // Index c mod n and then steps of d; a step that reaches the data's length ends these samples.
        const unsigned d = spread + (spread > 0 ? c / spread : 0);
        // For k = 3 and n = 10 the step is 3 + c / 3: count 4 gives 4, 8, 2, and count 21 reaches
        // step 10, which would repeat one index.
        if (spread == 0 || d >= n + spread || d == n) {
            random_ = true;
        } else {
            unsigned index = c % n;
            for (int j = 0; j < k_; ++j) {
                out[j] = int(index);
                index = (index + d) % n;
            }
        }
    }
    if (random_) {
        int32_t seeded = 0;
        ranlib::gssst(0, &seeded);
        // setsd needs the constants set and leaves the seeds flag alone: without setall the first
        // draw would overwrite this sample's own seeds with the defaults.
        if (!seeded) ranlib::setall(1234567890, 123456789);
        const int64_t number = int64_t(c) + 1;
        ranlib::setsd(int32_t(number), int32_t(number * 16807 % 2147483647));
        int taken = 0;
        while (taken < k_) {
            const int drawn = ranlib::ignuin(0, n_ - 1);
            if (std::find(out, out + taken, drawn) == out + taken) out[taken++] = drawn;
        }
    }
    return ++count_;
}

void zmv_ransac_iter_sample_generator_colex::init(int k, int n) {
    k_ = k;
    n_ = n;
    c_.assign(size_t(k) + 2, 0);
    for (int i = 1; i <= k; ++i) c_[size_t(i)] = i;
    c_[size_t(k) + 1] = n + 1;
    exhausted_ = false;
    count_ = 0;
}

int zmv_ransac_iter_sample_generator_colex::next(int* out) {
    for (int i = 1; i <= k_; ++i) out[i - 1] = c_[size_t(i)] - 1;
    // The lowest index reaches its top value only in the last combination, which has just been
    // written; later calls write it again.
    if (c_[1] >= n_ - k_ + 1) {
        exhausted_ = true;
    } else {
        // The lowest index that can rise without meeting its neighbour goes up and those below
        // restart: {1, 2, 3} becomes {1, 2, 4}. The n + 1 at the end stops the search.
        int i = 1;
        while (c_[size_t(i)] + 1 >= c_[size_t(i) + 1]) ++i;
        ++c_[size_t(i)];
        for (int j = 1; j < i; ++j) c_[size_t(j)] = j;
    }
    return ++count_;
}

zmv_ransac_iter::zmv_ransac_iter(int k, int n, int kind, zmv_ransac_iter_sample_generator* supplied)
    : k_(k), n_(n) {
    if (kind == 0) {
        owned_ = std::make_unique<zmv_ransac_iter_sample_generator_default>();
    } else if (kind == 1) {
        owned_ = std::make_unique<zmv_ransac_iter_sample_generator_colex>();
        exhaustive_ = true;
    }
    generator_ = owned_ ? owned_.get() : supplied;
    Start();
}

zmv_ransac_iter::zmv_ransac_iter(int k, int n, zmv_ransac_iter_sample_generator* generator) : k_(k), n_(n) {
    if (generator == nullptr) owned_ = std::make_unique<zmv_ransac_iter_sample_generator_default>();
    generator_ = owned_ ? owned_.get() : generator;
    Start();
}

zmv_ransac_iter::~zmv_ransac_iter() = default;

void zmv_ransac_iter::Start() {
    sample_.assign(size_t(std::max(k_, 0)), 0);
    flags_.assign(size_t(std::max(n_, 0)), 0);
    required_ = cap_;
    if (generator_ == nullptr) return;
    generator_->init(k_, n_);
    generator_->next(sample_.data()); // the first sample, not counted
}

bool zmv_ransac_iter::done() const {
    if (generator_ == nullptr || generator_->exhausted()) return true;
    if (exhaustive_) return false;
    // The comparisons below are strict: with one iteration required, the loop ends when the
    // counter reaches 2.
    const double x = std::trunc(double(required_) * multiplier_);
    if (bothCounters_) return x < samples_ || x < offered_;
    if (countHypotheses_) return x < offered_;
    return x < samples_;
}

void zmv_ransac_iter::next() {
    ++samples_;
    if (generator_ != nullptr) generator_->next(sample_.data());
}

bool zmv_ransac_iter::offer(double score, int count) {
    if (count == -1)
        count = int(std::count_if(flags_.begin(), flags_.end(), [](uint8_t f) { return f != 0; }));
    ++offered_;
    if (score > bestScore_ || count < k_) return false;
    bestScore_ = score;
    bestCount_ = count;
    required_ = required(double(count) / n_, confidence_, k_, cap_);
    return true;
}

int zmv_ransac_iter::required(double w, double p, int k, int cap) {
    // For w = 1 the second logarithm is minus infinity and the quotient 0, which would return the
    // cap.
    if (w == 1) return 1;
    double e = std::log(1 - p) / std::log(1 - std::pow(w, k));
    // No inlier ratio to speak of (or one so small that its power rounds to 0) needs the most.
    if (std::isnan(e) || e < 0 || e > 10000) e = 10000;
    const int r = int(std::trunc(e));
    return r != 0 && (cap == 0 || r <= cap) ? r : cap;
}
