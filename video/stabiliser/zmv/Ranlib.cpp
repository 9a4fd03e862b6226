// The random-variate library's generator state and its routines.
#include "video/stabiliser/zmv/Ranlib.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace ranlib {
namespace {

// Draws pseudo-random integers and reals from one of 32 seed pairs held in a single process-wide
// state. Each draw comes down to ignlgi, which steps the selected generator's current seeds;
// genunf gets there through ranf and genprm through ignuin. Seeds flow one way: setall and setsd
// write the initial pair, and initgn copies it to the last and then the current pair. The
// constants flag must be set before setsd, getsd, setant, advnst or initgn is called, while ignlgi
// and setall set it themselves.
struct State {
    int32_t ig1[kGenerators] = {}, ig2[kGenerators] = {}; // initial seeds
    int32_t lg1[kGenerators] = {}, lg2[kGenerators] = {}; // last seeds
    int32_t cg1[kGenerators] = {}, cg2[kGenerators] = {}; // current seeds
    bool antithetic[kGenerators] = {};
    int32_t current = 1;
    bool constantsSet = false;
    bool seedsSet = false;
};

State& TheState() {
    static State state;
    return state;
}

void RequireInitialised(const char* message) {
    if (!TheState().constantsSet) RanlibFatal(message);
}

} // namespace

void RanlibFatal(const char* first, const char* second, const char* third) {
    for (const char* line : {first, second, third})
        if (line != nullptr) std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    std::abort();
}

void gscgn(int32_t getset, int32_t* g) {
    State& s = TheState();
    if (getset == 0) {
        *g = s.current;
        return;
    }
    // Generator 0 does not exist: its seeds would lie before the first generator's.
    if (*g < 1 || *g > kGenerators) RanlibFatal(" Generator number out of range in GSCGN");
    s.current = *g;
}

void gsrgs(int32_t getset, int32_t* qvalue) {
    if (getset == 0)
        *qvalue = TheState().constantsSet ? 1 : 0;
    else
        TheState().constantsSet = *qvalue != 0;
}

void gssst(int32_t getset, int32_t* qset) {
    if (getset != 0)
        TheState().seedsSet = *qset != 0;
    else
        *qset = TheState().seedsSet ? 1 : 0;
}

void inrgcm() {
    State& s = TheState();
    for (bool& flag : s.antithetic) flag = false;
    s.constantsSet = true;
}

void initgn(int32_t isdtyp) {
    RequireInitialised(" INITGN called before random number generator  initialized -- abort!");
    State& s = TheState();
    const int g = s.current - 1;
    if (isdtyp == -1) {
        s.lg1[g] = s.ig1[g];
        s.lg2[g] = s.ig2[g];
    } else if (isdtyp == 1) {
        // The multiplier is applied to the last seeds, not the current ones, so the jump is the
        // same however many values were drawn since.
        s.lg1[g] = mltmod(kA1W, s.lg1[g], kM1);
        s.lg2[g] = mltmod(kA2W, s.lg2[g], kM2);
    } else if (isdtyp != 0) {
        RanlibFatal("isdtyp not in range in INITGN");
    }
    s.cg1[g] = s.lg1[g];
    s.cg2[g] = s.lg2[g];
}

// Derives each generator's seeds from the one before it, so the loop must run upwards. Both seeds
// must be above 0 and below their moduli, as mltmod ends the process otherwise.
void setall(int32_t iseed1, int32_t iseed2) {
    State& s = TheState();
    s.seedsSet = true;
    int32_t saved = 0;
    gscgn(0, &saved);
    if (!s.constantsSet) inrgcm();
    s.ig1[0] = iseed1;
    s.ig2[0] = iseed2;
    int32_t g = 1;
    gscgn(1, &g);
    initgn(-1);
    for (g = 2; g <= kGenerators; ++g) {
        s.ig1[g - 1] = mltmod(kA1VW, s.ig1[g - 2], kM1);
        s.ig2[g - 1] = mltmod(kA2VW, s.ig2[g - 2], kM2);
        gscgn(1, &g);
        initgn(-1);
    }
    gscgn(1, &saved);
}

void setsd(int32_t iseed1, int32_t iseed2) {
    RequireInitialised(" SETSD called before random number generator  initialized -- abort!");
    State& s = TheState();
    s.ig1[s.current - 1] = iseed1;
    s.ig2[s.current - 1] = iseed2;
    initgn(-1);
}

void getsd(int32_t* iseed1, int32_t* iseed2) {
    RequireInitialised(" GETSD called before random number generator  initialized -- abort!");
    const State& s = TheState();
    *iseed1 = s.cg1[s.current - 1];
    *iseed2 = s.cg2[s.current - 1];
}

void setant(bool antithetic) {
    RequireInitialised(" SETANT called before random number generator  initialized -- abort!");
    TheState().antithetic[TheState().current - 1] = antithetic;
}

// k squarings turn each multiplier a into a^(2^k): k = 3 gives a^8, and k = 0 leaves a, one step.
// The result goes through setsd, so the advanced point also becomes the initial and last seeds.
void advnst(int32_t k) {
    RequireInitialised(" ADVNST called before random generator initialized - ABORT");
    const State& s = TheState();
    int32_t ib1 = kA1, ib2 = kA2;
    for (int32_t i = 1; i <= k; ++i) {
        ib1 = mltmod(ib1, ib1, kM1);
        ib2 = mltmod(ib2, ib2, kM2);
    }
    const int g = s.current - 1;
    setsd(mltmod(ib1, s.cg1[g], kM1), mltmod(ib2, s.cg2[g], kM2));
}

int32_t ignlgi() {
    State& s = TheState();
    if (!s.constantsSet) inrgcm();
    if (!s.seedsSet) setall(1234567890, 123456789);
    const int g = s.current - 1;
    // Schrage's method: a x s mod m without overflow, for each component.
    int32_t s1 = s.cg1[g];
    int32_t s2 = s.cg2[g];
    int32_t k = s1 / 53668;
    // With s1 = 53668, k is 1 and the remainder 0, giving -12211; adding kM1 gives 2147471352,
    // which is 40014 x 53668.
    s1 = kA1 * (s1 - k * 53668) - k * 12211;
    if (s1 < 0) s1 += kM1;
    k = s2 / 52774;
    s2 = kA2 * (s2 - k * 52774) - k * 3791;
    if (s2 < 0) s2 += kM2;
    s.cg1[g] = s1;
    s.cg2[g] = s2;
    int32_t z = s1 - s2;
    // The difference can be zero or negative and is folded back to 1 or more: seeds (1, 1) step to
    // 40014 and 40692, whose difference -678 becomes 2147482884.
    if (z < 1) z += kM1 - 1;
    if (s.antithetic[g]) z = kM1 - z;
    return z;
}

int32_t ignuin(int32_t low, int32_t high) {
    constexpr int32_t kMaxNumber = 2147483561;
    if (low > high) RanlibFatal(" low > high in ignuin - ABORT");
    const int64_t range = int64_t(high) - low;
    if (range > kMaxNumber) RanlibFatal(" high - low too large in ignuin - ABORT");
    if (low == high) return low;
    const int32_t r = int32_t(range) + 1;
    const int32_t limit = kMaxNumber / r * r;
    int32_t ign = 0;
    do {
        ign = ignlgi() - 1;
    } while (ign > limit);
    return low + ign % r;
}

float ranf() {
    return float(ignlgi() * 4.656613057E-10);
}

float genunf(float low, float high) {
    if (low > high) {
        char values[128];
        std::snprintf(values, sizeof values, "LOW > HIGH in GENUNF: LOW %16.6E HIGH: %16.6E", double(low),
                      double(high));
        RanlibFatal(values, "Abort");
    }
    return low + (high - low) * ranf();
}

void genprm(int32_t* array, int32_t n) {
    // Position i swaps with one drawn from i to n, so settled positions are not touched again. The
    // last round has low == high and uses no random value.
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t which = ignuin(i, n);
        const int32_t kept = array[which - 1];
        array[which - 1] = array[i - 1];
        array[i - 1] = kept;
    }
}

int32_t mltmod(int32_t a, int32_t s, int32_t m) {
    constexpr int32_t h = 32768;
    if (!(a > 0 && a < m && s > 0 && s < m)) {
        char values[96];
        std::snprintf(values, sizeof values, " a = %12ld s = %12ld m = %12ld", long(a), long(s), long(m));
        RanlibFatal(" a, m, s out of order in mltmod - ABORT!", values,
                    " mltmod requires: 0 < a < m; 0 < s < m");
    }
    int32_t a0 = a;
    int32_t p = 0;
    // a x s mod m by splitting a into 15-bit halves (a = a1 x h + a0), each product kept below 2^31.
    if (a >= h) {
        int32_t a1 = a / h;
        a0 = a - h * a1;
        const int32_t qh = m / h;
        const int32_t rh = m - h * qh;
        // a can reach almost 2^31, so a1 can need 16 bits; its top bit is taken off and handled as
        // h x s, which leaves a1 below h.
        if (a1 >= h) {
            a1 -= h;
            const int32_t k = s / qh;
            p = h * (s - k * qh) - k * rh;
            while (p < 0) p += m;
        }
        // a1 is zero for a = 2^30 once the top bit is gone, and m / a1 would then divide by zero.
        if (a1 != 0) {
            const int32_t q = m / a1;
            const int32_t k = s / q;
            p -= k * (m - a1 * q);
            // p is made zero or negative before a product below m is added, so the sum stays
            // within int32_t.
            if (p > 0) p -= m;
            p += a1 * (s - k * q);
            while (p < 0) p += m;
        }
        // Multiplies the high part's result by h. For a = 32769 and s = 3, p goes from 3 to 98304,
        // and the low part adds 3 to give 98307.
        const int32_t k = p / qh;
        p = h * (p - k * qh) - k * rh;
        while (p < 0) p += m;
    }
    if (a0 != 0) {
        const int32_t q = m / a0;
        const int32_t k = s / q;
        p -= k * (m - a0 * q);
        if (p > 0) p -= m;
        p += a0 * (s - k * q);
        while (p < 0) p += m;
    }
    return p;
}

int32_t lennob(const char* text) {
    int32_t length = int32_t(std::strlen(text));
    while (length > 0 && text[length - 1] == ' ') --length;
    return length;
}

float fsign(float a, float b) {
    // A negative zero in b does not compare below 0, so the result is positive.
    return b < 0 ? -std::fabs(a) : std::fabs(a);
}

void ftnstop(const char* message) {
    RanlibFatal(message != nullptr ? message : "");
}

} // namespace ranlib
