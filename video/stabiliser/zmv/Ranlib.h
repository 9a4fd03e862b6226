// The random-variate library the RANSAC sample generator draws from: L'Ecuyer and Cote's combined
// multiplicative congruential generator with 32 virtual generators and splitting, and the uniform
// integer and real draws over it. One process-wide state, unguarded: the stabiliser uses it only under
// its render lock. Impossible arguments end the process through RanlibFatal, with the library's
// messages on the standard error stream.
//
// Of the library's variate generators only those whose callers exist here are kept (uniform integers
// and reals, permutations); the beta, chi-square, exponential, F, gamma, multinormal, multinomial,
// non-central, normal, binomial, negative-binomial and Poisson generators and the phrase seeds have no
// caller and are left out.
#pragma once

#include <cstdint>

namespace ranlib {

// The moduli and multipliers of the two component generators, and the multipliers that advance a
// generator by 2^30 and 2^50 values (a^(2^w) mod m).
inline constexpr int32_t kM1 = 2147483563;
inline constexpr int32_t kM2 = 2147483399;
inline constexpr int32_t kA1 = 40014;
inline constexpr int32_t kA2 = 40692;
inline constexpr int32_t kA1W = 1033780774;
inline constexpr int32_t kA2W = 1494757890;
inline constexpr int32_t kA1VW = 2082007225;
inline constexpr int32_t kA2VW = 784306273;
inline constexpr int32_t kGenerators = 32;

// Writes each message line to standard error and aborts the process.
[[noreturn]] void RanlibFatal(const char* first, const char* second = nullptr, const char* third = nullptr);

// Seeds generator 1 with (iseed1, iseed2) and every later one 2^50 values on; resets them all.
void setall(int32_t iseed1, int32_t iseed2);
// The current generator's initial seeds, then reset to them.
void setsd(int32_t iseed1, int32_t iseed2);
// The current generator's current seeds.
void getsd(int32_t* iseed1, int32_t* iseed2);
// Reinitialises the current generator: -1 to its initial seeds, 0 to its last seeds, 1 to new seeds
// 2^30 values past the last ones.
void initgn(int32_t isdtyp);
// Sets the constants and clears every antithetic flag.
void inrgcm();
// Advances the current generator by 2^k values.
void advnst(int32_t k);
// Sets the current generator's antithetic flag.
void setant(bool antithetic);
// Gets (getset 0) or sets (1) the current generator number, 1 to 32.
void gscgn(int32_t getset, int32_t* g);
// Gets (0) or sets (1) the flags: constants initialised, seeds set.
void gsrgs(int32_t getset, int32_t* qvalue);
void gssst(int32_t getset, int32_t* qset);

// One value of the current generator, 1 to kM1 - 1 (seeding the library first when nothing was set).
int32_t ignlgi();
// A uniform integer from low to high; low == high consumes nothing.
int32_t ignuin(int32_t low, int32_t high);
// A uniform real in (0, 1), and one from low to high.
float ranf();
float genunf(float low, float high);
// A random permutation of array[0..n) in place.
void genprm(int32_t* array, int32_t n);

// a x s mod m without overflow (0 < a < m, 0 < s < m).
int32_t mltmod(int32_t a, int32_t s, int32_t m);
// The length of text without its trailing blanks; |a| with the sign of b; a message and the end.
int32_t lennob(const char* text);
float fsign(float a, float b);
[[noreturn]] void ftnstop(const char* message);

} // namespace ranlib
