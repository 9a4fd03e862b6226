// The RANSAC iteration controller: it draws samples of k indices out of n through a sample generator,
// accepts or rejects each scored hypothesis, and adapts the number of iterations to the best inlier
// ratio seen so far. Two generators: the default one (deterministic spread samples, then reproducible
// pseudo-random ones) and the colexicographic one (every k-subset once).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class zmv_ransac_iter_sample_generator {
public:
    virtual ~zmv_ransac_iter_sample_generator() = default;
    virtual void init(int k, int n) = 0;
    // Writes the next sample's k indices; answers the generator's count.
    virtual int next(int* out) = 0;
    virtual bool exhausted() const = 0;
};

// Spread samples (index c mod n, then steps of d) while they hold k distinct indices, then random
// samples seeded by their number: the samples depend only on (k, n, count).
class zmv_ransac_iter_sample_generator_default : public zmv_ransac_iter_sample_generator {
public:
    void init(int k, int n) override;
    int next(int* out) override;
    bool exhausted() const override { return false; }

private:
    int k_ = 0;
    int n_ = 0;
    bool random_ = false;
    int count_ = 0;
};

// Every combination of k out of n once, in colexicographic order, then exhausted.
class zmv_ransac_iter_sample_generator_colex : public zmv_ransac_iter_sample_generator {
public:
    void init(int k, int n) override;
    int next(int* out) override;
    bool exhausted() const override { return exhausted_; }

private:
    int k_ = 0;
    int n_ = 0;
    std::vector<int> c_; // c_[1..k] over 1..n, c_[k + 1] = n + 1
    bool exhausted_ = false;
    int count_ = 0;
};

class zmv_ransac_iter {
public:
    // kind 0: a new default generator; 1: a new colex generator (exhaustive); any other value: the
    // caller's generator in `supplied`.
    zmv_ransac_iter(int k, int n, int kind, zmv_ransac_iter_sample_generator* supplied = nullptr);
    // A null generator makes a default one owned by the controller; a given one stays the caller's.
    zmv_ransac_iter(int k, int n, zmv_ransac_iter_sample_generator* generator);
    ~zmv_ransac_iter();
    zmv_ransac_iter(const zmv_ransac_iter&) = delete;
    zmv_ransac_iter& operator=(const zmv_ransac_iter&) = delete;

    bool done() const;
    void next();
    // Accepts (true) a score no worse than the best with at least k inliers; count -1 counts the
    // inlier flags.
    bool offer(double score, int count = -1);

    void set_both_counters(bool on) { bothCounters_ = on; }
    void set_count_hypotheses(bool on) { countHypotheses_ = on; }
    void set_confidence(double confidence) { confidence_ = confidence; }
    void set_iteration_cap(int cap) { cap_ = cap; }
    void set_iteration_multiplier(double multiplier) { multiplier_ = multiplier; }

    int samples_drawn() const { return samples_; }
    int best_inlier_count() const { return bestCount_; }
    double best_score() const { return bestScore_; }
    int hypotheses_offered() const { return offered_; }
    int required_iterations() const { return required_; }

    const std::vector<int>& sample() const { return sample_; }
    std::vector<uint8_t>& inlier_flags() { return flags_; }

    // The iterations needed to see one all-inlier sample of k with probability p when w of the data
    // are inliers: 1 for w = 1, else ln(1 - p) / ln(1 - w^k) held to 10000 and truncated, cap when that
    // is 0 or above a non-zero cap.
    static int required(double w, double p, int k, int cap);

private:
    void Start();

    std::vector<int> sample_;
    std::vector<uint8_t> flags_;
    zmv_ransac_iter_sample_generator* generator_ = nullptr;
    std::unique_ptr<zmv_ransac_iter_sample_generator> owned_;
    int k_;
    int n_;
    int samples_ = 0;
    int offered_ = 0;
    int cap_ = 1000;
    int required_ = 1000;
    int bestCount_ = -1;
    double bestScore_ = 1e20;
    bool exhaustive_ = false;
    double confidence_ = 0.9999;
    double multiplier_ = 1.0;
    bool bothCounters_ = false;
    bool countHypotheses_ = false;
};
