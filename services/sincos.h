// The sine and cosine of a single, correctly rounded to double (to
// nearest, ties to even), the same on every machine and in the page.
//
// The point step multiplies a radius by the cosine and the sine of an
// angle, both singles, and rounds the product to single. Taking the
// cosine and sine from the C library would make the screens depend on how
// that library rounds, which differs from one library to the next; the
// correctly rounded value is the one answer that does not.
//
// How: x is reduced by the multiple j of pi/256 nearest to it, t = x -
// j pi/256, |t| <= pi/512, in double-double; then sin x = S cos t + C sin t
// and cos x = C cos t - S sin t, with S = sin(j pi/256) and C = cos(j
// pi/256) from a table in double-double and short series for cos t and sin
// t. The products that carry the result's low bits are exact (Dekker's
// splits: the build fuses nothing). The sum yh + yl has an error below
// kErrorOfResult |yh| + kErrorOfT |t|; where that interval holds no
// rounding boundary, its rounding is the answer. So it is for all but one
// argument in 40,000 up to 2^20 (most of the rest tiny ones, whose result
// is close to t), and one in 170,000 of the animation's angles. The rest,
// and arguments beyond 2^20 in magnitude (the animation's angles never pass
// 2^20: there adding pi/90 no longer changes a single), take
// SinCosOutOfLine, which reduces by integer arithmetic on the bits of 1/pi
// and evaluates in double-double throughout. tests/sincos_check.cpp
// compares the result with MPFR for every one of the 2^32 singles.
//
// Code compiled once per code level (cmake/CodeLevels.cmake) instantiates
// these templates with a `Unit` of its own, as services/rounding.h says;
// the code uses only operators and the compiler's builtins.
#pragma once

#include <cstdint>

// The loop of the evaluation sums a count of the arguments it left open,
// which clang, without leave to reorder the sum, would not vectorise for
// wasm's vectors; the count is of whole numbers, which come out the same in
// any order. Only there: elsewhere the hint is not needed, and where a
// build cannot vectorise (an unoptimised or sanitized one) it would be a
// warning.
#if defined(__clang__) && defined(__wasm_simd128__)
#define SPIRAL_SINCOS_VECTORISE _Pragma("clang loop vectorize(enable)")
#else
#define SPIRAL_SINCOS_VECTORISE
#endif

namespace spiral {

namespace sincos {

// sin(j pi/256) for j = 0..511 as hi + lo, hi the double nearest and lo the
// double nearest the rest; cos(j pi/256) is entry j + 128.
struct TableEntry {
  double hi, lo;
};
extern const TableEntry kTable[512];

// pi/256 as C1 + C2 + C3 + C4 (the first three of 26 bits, so that their
// products with any j of at most 27 bits are exact), and 256/pi.
constexpr double kC1 = 0x1.921fb58p-7;
constexpr double kC2 = -0x1.dde974p-34;
constexpr double kC3 = 0x1.1a6263p-61;
constexpr double kC4 = 0x1.8a2e03707344ap-88;
constexpr double kInvStep = 0x1.45f306dc9c883p+6;

// The largest magnitude reduced inline: j stays below 2^27.
constexpr double kInlineLimit = 0x1p20;

// Bounds on the error of yh + yl, with a margin. Relative to t: the
// series' (t sm is rounded at 2^-53 of its size, 2^-17 of t's, and so are
// its coefficients) and the reduction's (2^-109 at most; where the result
// is as small as t, x is near a multiple of pi/2, and no single up to 2^20
// comes nearer one than 2^-28). Relative to the result: the table's and
// the sums' (2^-104 and below).
constexpr double kErrorOfResult = 0x1p-90;
constexpr double kErrorOfT = 0x1p-66;

// Taylor coefficients of sin t / t - 1 and cos t - 1 in u = t^2.
constexpr double kS1 = -0x1.5555555555555p-3;         // -1/3!
constexpr double kS2 = 0x1.1111111111111p-7;          // 1/5!
constexpr double kS3 = -0x1.a01a01a01a01ap-13;        // -1/7!
constexpr double kS4 = 0x1.71de3a556c734p-19;         // 1/9!
constexpr double kC2Taylor = 0x1.5555555555555p-5;    // 1/4!
constexpr double kC3Taylor = -0x1.6c16c16c16c17p-10;  // -1/6!
constexpr double kC4Taylor = 0x1.a01a01a01a01ap-16;   // 1/8!
constexpr double kC5Taylor = -0x1.27e4fb7789f5cp-22;  // -1/10!

// Veltkamp's split of a into hi + lo, each of at most 26 bits.
template <class Unit = void>
[[gnu::always_inline]] inline void Split(double a, double& hi, double& lo) {
  const double p = a * 134217729.0;  // 2^27 + 1
  hi = p - (p - a);
  lo = a - hi;
}

// Dekker's exact product: a b = p + e, given the splits of a and b.
template <class Unit = void>
[[gnu::always_inline]] inline void TwoProd(double a, double a1, double a2, double b, double b1,
                                           double b2, double& p, double& e) {
  p = a * b;
  e = ((a1 * b1 - p) + a1 * b2 + a2 * b1) + a2 * b2;
}

// Knuth's exact sum: a + b = s + e, whatever their sizes.
template <class Unit = void>
[[gnu::always_inline]] inline void TwoSum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// sin(a + t) and cos(a + t) for S = sin a = sh + sl, C = cos a = ch + cl
// and t = th + tl, |t| a little over pi/512 at most. Each result is stored
// where its rounding is decided; the return value says whether both were.
template <class Unit = void>
[[gnu::always_inline]] inline bool Evaluate(double sh, double sl, double ch, double cl, double th,
                                            double tl, double& sin_out, double& cos_out) {
  double th1, th2;
  Split<Unit>(th, th1, th2);
  // t^2 = sqh + t2l.
  const double sqh = th * th;
  const double sql = ((th1 * th1 - sqh) + (th1 * th2 + th1 * th2)) + th2 * th2;
  const double t2l = sql + 2.0 * th * tl;
  const double u = sqh;
  // cos t - 1 = cmh + cml, with cmh = -t^2/2 exact.
  const double cmh = -0.5 * sqh;
  const double cml =
      -0.5 * t2l + u * u * (kC2Taylor + u * (kC3Taylor + u * (kC4Taylor + u * kC5Taylor)));
  // sin t = t + t sm.
  const double sm = u * (kS1 + u * (kS2 + u * (kS3 + u * kS4))) + t2l * kS1;
  const double tsm = th * sm;

  double sh1, sh2, ch1, ch2, cm1, cm2;
  Split<Unit>(sh, sh1, sh2);
  Split<Unit>(ch, ch1, ch2);
  Split<Unit>(cmh, cm1, cm2);

  // sin x = S + C t + S (cos t - 1) + C t sm.
  double p, pe, q, qe;
  TwoProd<Unit>(ch, ch1, ch2, th, th1, th2, p, pe);
  TwoProd<Unit>(sh, sh1, sh2, cmh, cm1, cm2, q, qe);
  double y1, e1, yh, e2;
  TwoSum<Unit>(sh, p, y1, e1);
  TwoSum<Unit>(y1, q, yh, e2);
  const double yl =
      (((e1 + e2) + (pe + qe)) + ((sl + ch * tl) + (cl * th + sh * cml)) + (sl * cmh + ch * tsm));

  // cos x = C - S t + C (cos t - 1) - S t sm.
  double pc, pce, qc, qce;
  TwoProd<Unit>(sh, sh1, sh2, th, th1, th2, pc, pce);
  TwoProd<Unit>(ch, ch1, ch2, cmh, cm1, cm2, qc, qce);
  double z1, f1, zh, f2;
  TwoSum<Unit>(ch, -pc, z1, f1);
  TwoSum<Unit>(z1, qc, zh, f2);
  const double zl =
      (((f1 + f2) + (qce - pce)) + ((cl - sh * tl) + (ch * cml - sl * th)) + (cl * cmh - sh * tsm));

  // Rounding is monotonic, so where both ends of the error interval round
  // alike, so does every value inside it.
  const double at = __builtin_fabs(th) * kErrorOfT;
  const double err_s = __builtin_fabs(yh) * kErrorOfResult + at;
  const double err_c = __builtin_fabs(zh) * kErrorOfResult + at;
  const double s_lo = yh + (yl - err_s), s_hi = yh + (yl + err_s);
  const double c_lo = zh + (zl - err_c), c_hi = zh + (zl + err_c);
  sin_out = s_lo;
  cos_out = c_lo;
  return (s_lo == s_hi) & (c_lo == c_hi);
}

// The reduction of |x| <= kInlineLimit: j, the multiple of pi/256 nearest
// x, and t = x - j pi/256 = th + tl. It is exact but for the last product:
// j C1, j C2 and j C3 are exact, x - j C1 is exact (the two are within a
// factor of two of each other, or j is 0), and the sums with j C2 and j C3
// keep their errors. Beyond the limit (and for NaN) j would not fit: the
// work is done on 0 instead, t is made a NaN, and the result is false. The argument is
// chosen first, with a mask rather than a branch, so that the compiler does
// not put the work in a branch of its own, which would keep the loops of
// SinCosBatch from being vectorised.
template <class Unit = void>
[[gnu::always_inline]] inline bool Reduce(float xf, int32_t& j, double& th, double& tl) {
  const double x = xf;
  const bool inside = __builtin_fabs(x) <= kInlineLimit;
  const uint64_t keep = 0 - static_cast<uint64_t>(inside);
  const double xr = __builtin_bit_cast(double, __builtin_bit_cast(uint64_t, x) & keep);
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  const double jd = (xr * kInvStep + kShift) - kShift;
  const double a = xr - jd * kC1;
  double sh, sl, uh, ue;
  TwoSum<Unit>(a, -(jd * kC2), sh, sl);
  TwoSum<Unit>(sh, -(jd * kC3), uh, ue);
  const double low = (sl + ue) - jd * kC4;
  const double sum = uh + low;
  tl = low - (sum - uh);
  const double h = sum == 0 ? xr : sum;  // 0 only for x = 0: keep its sign
  // Outside, t is made a NaN, which no rounding decides.
  th = __builtin_bit_cast(double, __builtin_bit_cast(uint64_t, h) | (~keep & 0x7ff8000000000000u));
  j = static_cast<int32_t>(jd);
  return inside;
}

// The inline path: false where it leaves the results to SinCosOutOfLine.
template <class Unit = void>
[[gnu::always_inline]] inline bool SinCosInline(float x, double& sin_out, double& cos_out) {
  int32_t j;
  double th, tl;
  Reduce<Unit>(x, j, th, tl);
  const TableEntry& s_entry = kTable[j & 511];
  const TableEntry& c_entry = kTable[(j + 128) & 511];
  double s, c;
  const bool decided = Evaluate<Unit>(s_entry.hi, s_entry.lo, c_entry.hi, c_entry.lo, th, tl, s, c);
  sin_out = th == 0 ? th : s;  // sin(-0) is -0
  cos_out = c;
  return decided;
}

}  // namespace sincos

// For every single: what SinCos gives, by the out-of-line path alone (the
// arguments beyond the inline reduction, the cases the inline rounding left
// open, NaN and the infinities, which give NaN).
void SinCosOutOfLine(float x, double* sin_out, double* cos_out);

// Which path SinCos takes for x, for the check and the tests: 0 inline, 1
// the wide reduction with the same evaluation, 2 the accurate evaluation
// in double-double (3 for NaN and the infinities).
int SinCosPath(float x);

// The correctly rounded sin x and cos x.
template <class Unit = void>
inline void SinCos(float x, double* sin_out, double* cos_out) {
  if (!sincos::SinCosInline<Unit>(x, *sin_out, *cos_out)) [[unlikely]]
    SinCosOutOfLine(x, sin_out, cos_out);
}

// SinCos of x[0..n): the inline path for all, in blocks whose reduction
// and evaluation the compiler vectorises (the table is read in a plain
// loop between them: the vectoriser would not read it), then the
// out-of-line path for those it left.
template <class Unit = void>
inline void SinCosBatch(const float* x, double* sin_out, double* cos_out, int n) {
  constexpr int kBlock = 32;
  double undecided = 0;  // a count: an integer one does not vectorise on SSE2
  for (int first = 0; first < n; first += kBlock) {
    const int m = n - first < kBlock ? n - first : kBlock;
    const float* xb = x + first;
    int32_t j[kBlock];
    double th[kBlock], tl[kBlock], sh[kBlock], sl[kBlock], ch[kBlock], cl[kBlock];
    for (int i = 0; i < m; ++i) sincos::Reduce<Unit>(xb[i], j[i], th[i], tl[i]);
    for (int i = 0; i < m; ++i) {
      const sincos::TableEntry& s_entry = sincos::kTable[j[i] & 511];
      const sincos::TableEntry& c_entry = sincos::kTable[(j[i] + 128) & 511];
      sh[i] = s_entry.hi;
      sl[i] = s_entry.lo;
      ch[i] = c_entry.hi;
      cl[i] = c_entry.lo;
    }
    double* sb = sin_out + first;
    double* cb = cos_out + first;
    SPIRAL_SINCOS_VECTORISE
    for (int i = 0; i < m; ++i) {
      double s, c;
      const bool decided = sincos::Evaluate<Unit>(sh[i], sl[i], ch[i], cl[i], th[i], tl[i], s, c);
      sb[i] = th[i] == 0 ? th[i] : s;  // sin(-0) is -0
      cb[i] = c;
      undecided += decided ? 0.0 : 1.0;
    }
  }
  if (undecided == 0) [[likely]]
    return;
  for (int i = 0; i < n; ++i) {
    double s, c;
    if (!sincos::SinCosInline<Unit>(x[i], s, c)) SinCosOutOfLine(x[i], &sin_out[i], &cos_out[i]);
  }
}

}  // namespace spiral
