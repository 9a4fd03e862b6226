// Tests of the Gaussian kernels and filters: half lengths and taps against the sampled Gaussian's
// values, the scale rules, the rectangles the view filters return and the pixels they leave alone,
// 8-bit truncation, the buffer gradient on a ramp, and the buffer smoothing (every unrolled count)
// against a plain two-dimensional sum.
#include "video/stabiliser/zqp/GaussianFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

namespace {

using Bytes = vil2_image_view<unsigned char>;
using Floats = vil2_image_view<float>;

// The truncation, not rounding, is what the rows pin: 0.7 gives 3.1 and so 3, 0.2 gives 1.6 and so
// 1, 1.4 gives 5.2 and so 5. A length counts the centre tap, so a half length of 4 reaches 3
// pixels to each side. A negative sigma is passed through the same arithmetic, -3 + 1 = -2;
// refusing it is left to the kernel builder.
TEST(ZqpGaussianKernel, HalfLengthIsThreeSigmaPlusOneTruncated) {
    struct Row {
        double sigma;
        int length;
    };
    const Row rows[] = {{1.0, 4}, {0.5, 2}, {0.7, 3},   {1.4, 5},  {1.7, 6},
                        {2.0, 7}, {0.2, 1}, {13.0, 40}, {-1.0, -2}};
    for (const Row& row : rows) {
        EXPECT_EQ(zqp_gaussian_half_length(row.sigma), row.length) << row.sigma;
        // The whole-number sigmas land exactly on a length, and they are exact in single precision
        // too, so the float call cannot slip one below the double result.
        EXPECT_EQ(zqp_gaussian_half_length(float(row.sigma)), row.length) << row.sigma;
    }
}

TEST(ZqpGaussianKernel, SigmaOneTapsAndScale) {
    zqp_half_kernel<float> smooth, derivative;
    ASSERT_TRUE(zqp_gaussian_half_kernel(1.0f, smooth, zqp_kernel_smoothing));
    ASSERT_TRUE(zqp_gaussian_half_kernel(1.0f, derivative, zqp_kernel_derivative));
    ASSERT_EQ(smooth.count, 4);
    ASSERT_EQ(derivative.count, 4);
    // The expected values are rounded to four decimals, which is why the comparison allows 5e-5.
    const double smooth_taps[] = {0.3837, 0.2419, 0.0604, 0.0059};
    const double derivative_taps[] = {0, 0.2248, 0.1126, 0.0166};
    // The centre tap is counted once and each other tap twice, since a half kernel stores one side
    // only. With the listed values the sum is 0.3837 + 2 x 0.3082, about 1, and the ramp is 2 x
    // (0.2248 + 2 x 0.1126 + 3 x 0.0166), also about 1. So smoothing keeps a constant and the
    // derivative answers 1 to a slope of 1.
    double sum = smooth.taps[0], ramp = 0;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(smooth.taps[k], smooth_taps[k], 5e-5) << k;
        EXPECT_NEAR(derivative.taps[k], derivative_taps[k], 5e-5) << k;
        if (k > 0) {
            sum += 2 * smooth.taps[k];
            ramp += 2 * k * derivative.taps[k];
        }
    }
    EXPECT_NEAR(derivative.taps[0], 0, 1e-7);
    EXPECT_NEAR(sum, 1, 1e-6);
    EXPECT_NEAR(ramp, 1, 1e-6);

    zqp_half_kernel<double> smooth_double;
    ASSERT_TRUE(zqp_gaussian_half_kernel(1.0, smooth_double, zqp_kernel_smoothing));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(smooth_double.taps[k], smooth.taps[k], 1e-6) << k;
}

// The tap is checked before scaling: at sigma 1 the five samples around 0 average to about 0.3835,
// while the finished half kernel above holds 0.3837.
TEST(ZqpGaussianKernel, TapIsTheGaussianAveragedOverFiveSubSamples) {
    const double sigma = 1.5;
    for (int type = 0; type < 3; ++type)
        for (int k = -3; k <= 3; ++k) {
            double sum = 0;
            // The samples lie at k - 0.4, k - 0.2, k, k + 0.2 and k + 0.4. The bound k + 0.5 falls
            // midway between the last sample and the next step, so rounding in the repeated
            // addition of 0.2 cannot add or drop one.
            for (double x = k - 0.4; x < k + 0.5; x += 0.2) {
                const double g = std::exp(-x * x / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * M_PI));
                // Indexed by the kernel type: the Gaussian itself, its first derivative with the
                // sign turned, and its second derivative. The turned sign makes a sum over pixel
                // offsets positive where the image rises.
                const double factors[] = {1, x / (sigma * sigma),
                                          x * x / std::pow(sigma, 4) - 1 / (sigma * sigma)};
                sum += g * factors[type];
            }
            EXPECT_NEAR(zqp_gaussian_tap(type, sigma, k), sum / 5, 1e-15) << type << " " << k;
            EXPECT_NEAR(zqp_gaussian_tap(type, float(sigma), k), sum / 5, 1e-7) << type << " " << k;
        }
    EXPECT_GT(zqp_gaussian_tap(zqp_kernel_derivative, 1.0, 2), 0); // positive toward larger offsets
}

// A half length of 4 unfolds to 2 x 4 - 1 = 7 taps, and element m belongs to offset 3 - m. Code
// that indexes taps by offset must therefore read element 3 - offset; reading it the other way
// round flips the sign of the derivative.
TEST(ZqpGaussianKernel, FullKernelRunsFromThePositiveEnd) {
    const zqp_kernel smooth = zqp_gaussian_kernel(zqp_kernel_smoothing, 1.0f, 4);
    const zqp_kernel derivative = zqp_gaussian_kernel(zqp_kernel_derivative, 1.0f, 4);
    const zqp_kernel second = zqp_gaussian_kernel(zqp_kernel_second_derivative, 1.0f, 4);
    ASSERT_EQ(smooth.taps.size(), 7u);
    EXPECT_EQ(derivative.type, zqp_kernel_derivative);
    double sum = 0, ramp = 0, parabola = 0;
    for (int m = 0; m < 7; ++m) {
        const int offset = 3 - m;
        sum += smooth.taps[m];
        ramp += offset * derivative.taps[m];
        // The second derivative of x squared over 2 is 1, so this moment gives the scale of the
        // third kernel as the ramp does for the second. Its sign is left open by the absolute
        // value below.
        parabola += offset * offset / 2.0 * second.taps[m];
        EXPECT_FLOAT_EQ(smooth.taps[m], smooth.taps[6 - m]);
        EXPECT_NEAR(derivative.taps[m], -derivative.taps[6 - m], 1e-7);
    }
    EXPECT_GT(derivative.taps[0], 0); // element 0 is offset +3
    EXPECT_NEAR(sum, 1, 1e-6);
    EXPECT_NEAR(ramp, 1, 1e-6);
    EXPECT_NEAR(std::fabs(parabola), 1, 1e-6);
    EXPECT_TRUE(zqp_gaussian_kernel(zqp_kernel_smoothing, 1.0f, 0).taps.empty());
}

TEST(ZqpGaussianKernel, SigmaBeyondTheFortySlotsGivesNoKernel) {
    // 3 x 13.34 + 1 = 41 taps would not fit; before, they were written past the 40 slots.
    struct Row {
        double sigma;
        bool built;
    };
    // The limit lies between 13.3, where 40.9 truncates to 40 and still fits, and 13.34, where
    // 41.02 gives 41. Zero sigma would have a length of 1 but is refused as well, as are negative
    // values and NaN.
    const Row rows[] = {{13.0, true}, {13.3, true},  {13.34, false},       {40.0, false},
                        {0.0, false}, {-1.0, false}, {std::nan(""), false}};
    for (const Row& row : rows) {
        // Both kernels are made anew for each row, so a count left by an earlier success cannot
        // pass for the result of a refusal.
        zqp_half_kernel<float> f;
        zqp_half_kernel<double> d;
        EXPECT_EQ(zqp_gaussian_half_kernel(float(row.sigma), f, zqp_kernel_smoothing), row.built)
            << row.sigma;
        EXPECT_EQ(zqp_gaussian_half_kernel(row.sigma, d, zqp_kernel_derivative), row.built) << row.sigma;
        EXPECT_EQ(f.count > 0, row.built) << row.sigma;
    }
    zqp_float_buffer image(100, 100), gx(100, 100), gy(100, 100), temp(100, 100);
    // Sigma 14 needs 43 taps, so the gradient returns the default region although the buffers are
    // large enough. A region lists column end, column start, row end, row start, with the ends
    // excluded.
    EXPECT_EQ(zqp_gaussian_gradient({100, 0, 100, 0}, image, gx, gy, temp, 14.0f), zqp_region{});
}

TEST(ZqpConvolve, SevenTapsAlongRowsLeaveThreeColumnsAtEachEnd) {
    Floats src(100, 50), dst(100, 50);
    src.fill(2.0f);
    // The value -9 cannot come from smoothing a constant 2, so finding it afterwards proves that
    // the pixel was not written.
    dst.fill(-9.0f);
    const zqp_kernel kernel = zqp_gaussian_kernel(zqp_kernel_smoothing, 1.0f, 4);
    // A rectangle holds its first column and row, then the column and row just past its end. Seven
    // taps reach 3 pixels, so columns 0 to 99 shrink to 3 to 96 while the rows stay whole.
    EXPECT_EQ(zqp_convolve_i(src, dst, kernel, zqp_rectangle(0, 0, 100, 50)), zqp_rectangle(3, 0, 97, 50));
    for (unsigned j = 0; j < 50; ++j) {
        for (unsigned i : {0u, 1u, 2u, 97u, 98u, 99u}) EXPECT_EQ(dst(i, j), -9.0f) << i << " " << j;
        EXPECT_NEAR(dst(3, j), 2.0f, 1e-5);
        EXPECT_NEAR(dst(96, j), 2.0f, 1e-5);
    }
    Floats columns(100, 50);
    columns.fill(-9.0f);
    // A default rectangle stands for the whole view. Here the margin is taken from the rows, 3 to
    // 46 remaining, and column 0 is filled like any other.
    EXPECT_EQ(zqp_convolve_j(src, columns, kernel, zqp_rectangle()), zqp_rectangle(0, 3, 100, 47));
    EXPECT_EQ(columns(50, 2), -9.0f);
    EXPECT_EQ(columns(50, 47), -9.0f);
    EXPECT_NEAR(columns(0, 3), 2.0f, 1e-5);
}

TEST(ZqpConvolve, PairsTapOfOffsetWithThePixelThere) {
    // An impulse comes out as the kernel read by offset; a view with negative steps gives the same sums.
    const zqp_kernel kernel = zqp_gaussian_kernel(zqp_kernel_derivative, 1.0f, 4);
    Floats src(15, 15), rows, columns;
    // The derivative kernel is used because its two halves differ in sign; a symmetric kernel
    // would give the same output if the taps were read backwards. The impulse sits at the centre
    // of 15 rows, so flipping the view leaves it in row 7.
    src(7, 7) = 1.0f;
    zqp_convolve_i(src, rows, kernel, zqp_rectangle());
    zqp_convolve_j(vil2_flip_ud(src), columns, kernel, zqp_rectangle());
    for (int o = -3; o <= 3; ++o) {
        // out(7 - o) = tap(o) x src(7), and tap(o) sits at element 3 - o.
        EXPECT_FLOAT_EQ(rows(unsigned(7 - o), 7), kernel.taps[unsigned(3 - o)]) << o;
        EXPECT_FLOAT_EQ(columns(7, unsigned(7 - o)), kernel.taps[unsigned(3 - o)]) << o;
    }
}

// The sum is 1 x -3.7, which truncates to -3 and wraps to 256 - 3 = 253. Rounding would give 252
// and clamping 0, so the expected value tells the three apart.
TEST(ZqpConvolve, EightBitSumsAreTruncatedTowardZeroAndWrapped) {
    Bytes src(5, 5), dst;
    src.fill(1);
    zqp_kernel kernel;
    kernel.taps = {0.0f, -3.7f, 0.0f};
    EXPECT_EQ(zqp_convolve_i(src, dst, kernel, zqp_rectangle()), zqp_rectangle(1, 0, 4, 5));
    EXPECT_EQ(dst(2, 2), 253);
    EXPECT_EQ(zqp_convolve_j(src, dst, kernel, zqp_rectangle()), zqp_rectangle(0, 1, 5, 4));
    // Column 0 lies outside the rectangle of the convolution along i, so 253 here can only come
    // from the one along j, even though both write to the same view.
    EXPECT_EQ(dst(0, 1), 253);
}

TEST(ZqpConvolve, RefusalsGiveTheEmptyRectangleAndWriteNothing) {
    const zqp_kernel kernel = zqp_gaussian_kernel(zqp_kernel_smoothing, 1.0f, 4);
    Floats floats(20, 20);
    floats.fill(1.0f);
    Bytes bytes(20, 20);
    bytes.fill(5);
    // Copying a view shares its pixels, so source and destination are the same memory here.
    // Filtering in place would read pixels that had already been replaced.
    Floats same = floats;
    vil2_image_view<short> shorts(20, 20), short_dst(20, 20);
    // Six pixels along the filtered direction are one fewer than the seven taps, while the other
    // direction has room enough.
    Floats narrow(6, 20), narrow_dst(6, 20), low(20, 6), low_dst(20, 6);
    narrow_dst.fill(-1.0f);
    low_dst.fill(-1.0f);
    EXPECT_TRUE(zqp_convolve_i(floats, bytes, kernel, zqp_rectangle()).is_empty()); // type
    EXPECT_EQ(bytes(10, 10), 5);
    EXPECT_TRUE(zqp_convolve_i(floats, same, kernel, zqp_rectangle()).is_empty()); // in place
    EXPECT_EQ(floats(10, 10), 1.0f);
    EXPECT_TRUE(zqp_convolve_j(shorts, short_dst, kernel, zqp_rectangle()).is_empty());  // format
    EXPECT_TRUE(zqp_convolve_i(narrow, narrow_dst, kernel, zqp_rectangle()).is_empty()); // shorter than 7
    EXPECT_TRUE(zqp_convolve_j(low, low_dst, kernel, zqp_rectangle()).is_empty());
    EXPECT_EQ(narrow_dst(3, 3), -1.0f);
    EXPECT_EQ(low_dst(3, 3), -1.0f);
    // A kernel without taps is refused too, like the one that a half length of 0 gives.
    EXPECT_TRUE(zqp_convolve_i(floats, narrow_dst, zqp_kernel{}, zqp_rectangle()).is_empty());
    Floats tiny(1, 1), tiny_dst;
    EXPECT_TRUE(zqp_smooth_gaussian_2d(tiny, tiny_dst, 1.0f, 1.0f, zqp_rectangle()).is_empty());
    Floats none, none_dst;
    EXPECT_TRUE(zqp_gaussian_derivative_i(none, none_dst, 1.0f, zqp_rectangle()).is_empty());
}

TEST(ZqpViewFilters, RectanglesOfTheGaussianFilters) {
    Floats src(64, 64), dst;
    for (unsigned j = 0; j < 64; ++j)
        for (unsigned i = 0; i < 64; ++i) src(i, j) = float(i);
    // The two sigmas take different margins: sigma 1 reaches 3 columns and sigma 2, with 7 taps on
    // a side, reaches 6 rows. A ramp passes through unchanged, since symmetric taps of sum 1
    // cancel the slope.
    EXPECT_EQ(zqp_smooth_gaussian_2d(src, dst, 1.0f, 2.0f, zqp_rectangle()), zqp_rectangle(3, 6, 61, 58));
    EXPECT_NEAR(dst(30, 30), 30.0f, 1e-4);
    Floats gi, gj;
    EXPECT_EQ(zqp_gaussian_derivative_i(src, gi, 1.0f, zqp_rectangle()), zqp_rectangle(3, 0, 61, 64));
    EXPECT_EQ(zqp_gaussian_derivative_j(src, gj, 1.0f, zqp_rectangle()), zqp_rectangle(0, 3, 64, 61));
    EXPECT_NEAR(gi(20, 20), 1.0f, 1e-5);
    EXPECT_NEAR(gj(20, 20), 0.0f, 1e-5);
    Bytes bytes(64, 64), smoothed;
    bytes.fill(200);
    // The margin is taken from the given rectangle and not from the view: columns 10 to 29 become
    // 13 to 26, and the rows keep their range.
    EXPECT_EQ(zqp_smooth_gaussian_i(bytes, smoothed, 1.0f, zqp_rectangle(10, 10, 30, 30)),
              zqp_rectangle(13, 10, 27, 30));
    // The taps add up to 1 only within rounding, so a sum such as 199.99 truncates to 199; both
    // 199 and 200 are right.
    EXPECT_GE(smoothed(20, 20), 199);
    EXPECT_EQ(smoothed(12, 20), 0);
}

TEST(ZqpGaussianGradient, UnitRampAlongColumns) {
    const int w = 40, h = 30;
    zqp_float_buffer image(w, h), gx(w, h), gy(w, h), temp(w, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) image[r][c] = float(c);
    const zqp_region valid = zqp_gaussian_gradient({w, 0, h, 0}, image, gx, gy, temp, 1.0f);
    // Buffers are indexed by row and then column, the reverse of the views. With 4 taps on a side
    // the result spans columns 3 to 36 and rows 3 to 26.
    EXPECT_EQ(valid, (zqp_region{w - 3, 3, h - 3, 3}));
    for (int r = valid.row_start; r < valid.row_end; ++r)
        for (int c = valid.col_start; c < valid.col_end; ++c) {
            EXPECT_NEAR(gx[r][c], 1.0f, 2e-5) << r << " " << c;
            EXPECT_NEAR(gy[r][c], 0.0f, 2e-5) << r << " " << c;
        }
    // Along rows the roles swap.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) image[r][c] = float(2 * r);
    zqp_gaussian_gradient({w, 0, h, 0}, image, gx, gy, temp, 1.0f);
    EXPECT_NEAR(gy[15][20], 2.0f, 4e-5);
    EXPECT_NEAR(gx[15][20], 0.0f, 4e-5);
}

TEST(ZqpGaussianGradient, MatchesAPlainSumOnNoise) {
    // gradx = sum over a, b of ks(a) kd(b) image(r + a, c + b), kd odd; grady the same with the roles of
    // rows and columns swapped; for several sigmas (tap counts 2 to 7).
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    // Width and height differ, so that a swap of rows and columns would show.
    const int w = 29, h = 21;
    for (const float sigma : {0.5f, 0.7f, 1.0f, 1.4f, 1.7f, 2.0f}) {
        zqp_half_kernel<float> ks, kd;
        ASSERT_TRUE(zqp_gaussian_half_kernel(sigma, ks, zqp_kernel_smoothing));
        ASSERT_TRUE(zqp_gaussian_half_kernel(sigma, kd, zqp_kernel_derivative));
        zqp_float_buffer image(w, h), gx(w, h), gy(w, h), temp(w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) image[r][c] = value(random);
        const zqp_region valid = zqp_gaussian_gradient({w, 0, h, 0}, image, gx, gy, temp, sigma);
        const int n = ks.count;
        // For sigma 2, n is 7 and the region is {23, 6, 15, 6}: columns 6 to 22 and rows 6 to 14.
        // The double sum below therefore stays inside the image.
        ASSERT_EQ(valid, (zqp_region{w - n + 1, n - 1, h - n + 1, n - 1})) << sigma;
        // The half kernel stores the positive side, so a negative offset takes the mirrored tap
        // with its sign changed.
        const auto odd = [&kd](int b) { return b < 0 ? -kd.taps[-b] : kd.taps[b]; };
        for (int r = valid.row_start; r < valid.row_end; ++r)
            for (int c = valid.col_start; c < valid.col_end; ++c) {
                double x = 0, y = 0;
                for (int a = -(n - 1); a <= n - 1; ++a)
                    for (int b = -(n - 1); b <= n - 1; ++b) {
                        // The offset a always carries the smoothing and b the derivative; the two
                        // lines differ only in which of them moves along the rows. The image is
                        // read after the gradient call, so the check also relies on the call
                        // leaving it as it was.
                        x += double(ks.taps[std::abs(a)]) * odd(b) * image[r + a][c + b];
                        y += double(ks.taps[std::abs(a)]) * odd(b) * image[r + b][c + a];
                    }
                EXPECT_NEAR(gx[r][c], x, 1e-6) << sigma << " " << r << " " << c;
                EXPECT_NEAR(gy[r][c], y, 1e-6) << sigma << " " << r << " " << c;
            }
    }
}

TEST(ZqpConvolve, SteppedViewsGiveThePlainSums) {
    // Two planes interleaved pixel by pixel: i steps of 2, plane step 1.
    std::mt19937 random(5);
    const unsigned ni = 23, nj = 17;
    // Sample (i, j, p) lies at 2 x i + 46 x j + p, so one byte too few in any step would mix the
    // planes or the rows.
    auto memory = std::make_shared<std::vector<unsigned char>>(2 * ni * nj);
    // Values under 40 weighted by taps of sum 1 stay far below 256, so wrapping plays no part in
    // this test.
    for (unsigned char& v : *memory) v = (unsigned char)(random() % 40);
    const Bytes src(memory, memory->data(), ni, nj, 2, 2, 2 * ni, 1);
    const zqp_kernel kernel = zqp_gaussian_kernel(zqp_kernel_smoothing, 1.0f, 4);
    Bytes rows, columns;
    const zqp_rectangle r = zqp_rectangle(2, 1, 20, 16);
    EXPECT_EQ(zqp_convolve_i(src, rows, kernel, r), zqp_rectangle(5, 1, 17, 16));
    EXPECT_EQ(zqp_convolve_j(src, columns, kernel, r), zqp_rectangle(2, 4, 20, 13));
    // The loops cover the overlap of the two returned rectangles: columns 5 to 16 from the first
    // and rows 4 to 12 from the second.
    for (unsigned p = 0; p < 2; ++p)
        for (int j = 4; j < 13; ++j)
            for (int i = 5; i < 17; ++i) {
                // The sum along i is kept in double and the one along j in float. The results are
                // compared exactly after truncation, so a change of either type in the filters can
                // move a pixel by one.
                double along_i = 0;
                float along_j = 0;
                // Summed in the order the convolutions add, so that the truncation sees the same value.
                for (int o = 3; o >= -3; --o)
                    along_i += double(kernel.taps[unsigned(3 - o)]) * src(unsigned(i + o), unsigned(j), p);
                for (int o = -3; o <= 3; ++o)
                    along_j += kernel.taps[unsigned(3 - o)] * float(src(unsigned(i), unsigned(j + o), p));
                EXPECT_EQ(rows(unsigned(i), unsigned(j), p), zqp_low_byte(along_i))
                    << p << " " << i << " " << j;
                EXPECT_EQ(columns(unsigned(i), unsigned(j), p), zqp_low_byte(along_j))
                    << p << " " << i << " " << j;
            }
}

TEST(ZqpGaussianGradient, BuffersTooSmallGiveARegionThatCoversNothing) {
    // Four taps on a side need 7 pixels: with 6 the bounds meet at 3, and with 5 the end, 2, falls
    // before the start, 3. Callers should ask covers_nothing and not expect one fixed empty
    // region.
    for (const int size : {0, 1, 5, 6}) {
        zqp_float_buffer image(size, size), gx(size, size), gy(size, size), temp(size, size);
        const zqp_region valid = zqp_gaussian_gradient({size, 0, size, 0}, image, gx, gy, temp, 1.0f);
        EXPECT_TRUE(valid.covers_nothing()) << size;
    }
    // A region that reaches beyond the buffers is held to them.
    zqp_float_buffer image(10, 10), gx(10, 10), gy(10, 10), temp(10, 10);
    EXPECT_EQ(zqp_gaussian_gradient({50, -4, 50, -4}, image, gx, gy, temp, 1.0f), (zqp_region{7, 3, 7, 3}));
}

TEST(ZqpSmoothSeparable, MatchesAPlainSumForEveryTapCount) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    const int w = 31, h = 23;
    // These give 2, 3, 4, 5, 6, 7 and finally 1 tap; with a single tap no margin is lost.
    for (const double sigma : {0.5, 0.7, 1.0, 1.4, 1.7, 2.0, 0.2}) {
        zqp_half_kernel<double> kernel;
        ASSERT_TRUE(zqp_gaussian_half_kernel(sigma, kernel, zqp_kernel_smoothing));
        zqp_float_buffer image(w, h), temp(w, h);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) image[r][c] = value(random);
        // The smoothing writes its result back into image, so the expected sums and the untouched
        // pixels are both taken from this copy.
        const zqp_float_buffer original = image;
        // The margins differ on the four sides, so a mixed-up bound would show: columns 2 to 29
        // and rows 1 to 22.
        const zqp_region region{w - 1, 2, h, 1};
        zqp_smooth_separable(region, kernel, image, temp);
        const int n = kernel.count;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // The reach is taken off the region, not the buffer. With 7 taps only rows 7 to 16
                // and columns 8 to 23 change; the rest of the region must keep its old values
                // exactly, even though the pass through temp reads it.
                const bool inside = r >= region.row_start + n - 1 && r < region.row_end - n + 1 &&
                                    c >= region.col_start + n - 1 && c < region.col_end - n + 1;
                if (!inside) {
                    EXPECT_EQ(image[r][c], original[r][c]) << sigma << " " << r << " " << c;
                    continue;
                }
                double sum = 0;
                for (int a = -(n - 1); a <= n - 1; ++a)
                    for (int b = -(n - 1); b <= n - 1; ++b)
                        sum += kernel.taps[std::abs(a)] * kernel.taps[std::abs(b)] * original[r + a][c + b];
                EXPECT_NEAR(image[r][c], sum, 1e-6) << sigma << " " << r << " " << c;
            }
    }
}

} // namespace
