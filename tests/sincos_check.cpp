// SinCos (services/sincos.h) against MPFR's correctly rounded sine and
// cosine.
//
//   sincos_check all [THREADS] [HARD_FILE]
//     every one of the 2^32 singles, through SinCos and SinCosBatch, on
//     THREADS threads (default: every core); prints how many differ (or are
//     not NaN for a NaN or an infinity), how many took each path, and the
//     time. HARD_FILE, if given, receives the arguments that needed the
//     accurate path, one hexadecimal bit pattern a line.
//   sincos_check animation [THREADS]
//     every angle the animation's points take in 100,000 frames at 400,
//     123, 7 and 1 points (some 15 million).
//   sincos_check sample
//     seconds, for the tests: the table and the constants, the hard cases
//     (arguments that needed the accurate path in a full run, and one where
//     a C library's double cos rounds the wrong way), the angles of the
//     first 1,500 and 2,500 frames at 400 and 123 points and of 100,000
//     frames at 7 and 1, and 400,000 singles at random, on two threads.
//     Exits 1 if any differs.
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "services/sincos.h"

namespace spiral {
namespace {

float FromBits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

uint32_t ToBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

bool Same(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// MPFR's sin and cos of a single, correctly rounded to double.
class Reference {
 public:
  Reference() {
    mpfr_init2(x_, 24);
    mpfr_init2(s_, 53);
    mpfr_init2(c_, 53);
  }
  ~Reference() {
    mpfr_clears(x_, s_, c_, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();
  }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  void SinCos(float x, double& s, double& c) {
    mpfr_set_flt(x_, x, MPFR_RNDN);
    mpfr_sin_cos(s_, c_, x_, MPFR_RNDN);
    s = mpfr_get_d(s_, MPFR_RNDN);
    c = mpfr_get_d(c_, MPFR_RNDN);
  }

 private:
  mpfr_t x_, s_, c_;
};

struct Tally {
  uint64_t checked = 0, differ = 0;
  uint64_t paths[4] = {};
  std::vector<uint32_t> first_differences;
  std::vector<uint32_t> accurate;

  void Add(const Tally& o) {
    checked += o.checked;
    differ += o.differ;
    for (int i = 0; i < 4; ++i) paths[i] += o.paths[i];
    for (uint32_t u : o.first_differences)
      if (first_differences.size() < 20) first_differences.push_back(u);
    accurate.insert(accurate.end(), o.accurate.begin(), o.accurate.end());
  }
};

// Checks the arguments x[0..n) and their negations: SinCos and SinCosBatch
// against MPFR (of |x|, whose sine changes sign with x), and NaN for NaN and
// the infinities.
void CheckBlock(Reference& ref, const float* x, int n, Tally& tally, bool keep_accurate) {
  std::vector<float> both(2 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    both[2 * i] = x[i];
    both[2 * i + 1] = -x[i];
  }
  std::vector<double> bs(both.size()), bc(both.size());
  SinCosBatch(both.data(), bs.data(), bc.data(), static_cast<int>(both.size()));
  double ws = 0, wc = 0;
  for (size_t i = 0; i < both.size(); ++i) {
    const float a = both[i];
    if (i % 2 == 0) {
      if (std::isfinite(a)) ref.SinCos(a, ws, wc);
    } else {
      ws = -ws;  // sin is odd, cos even
    }
    double s = 0, c = 0;
    SinCos(a, &s, &c);
    const bool ok = std::isfinite(a)
                        ? Same(s, ws) && Same(c, wc) && Same(bs[i], ws) && Same(bc[i], wc)
                        : std::isnan(s) && std::isnan(c) && std::isnan(bs[i]) && std::isnan(bc[i]);
    ++tally.checked;
    if (!ok) {
      ++tally.differ;
      if (tally.first_differences.size() < 20) tally.first_differences.push_back(ToBits(a));
    }
    const int path = SinCosPath(a);
    ++tally.paths[path];
    if (path == 2 && keep_accurate && a > 0) tally.accurate.push_back(ToBits(a));
  }
}

void Print(const Tally& t, const char* what) {
  std::printf("%s: %" PRIu64 " arguments, %" PRIu64 " differ\n", what, t.checked, t.differ);
  std::printf("  paths: %" PRIu64 " inline, %" PRIu64 " wide reduction, %" PRIu64
              " accurate, %" PRIu64 " NaN or infinite\n",
              t.paths[0], t.paths[1], t.paths[2], t.paths[3]);
  for (uint32_t u : t.first_differences) {
    double s, c, ws = 0, wc = 0;
    const float a = FromBits(u);
    SinCos(a, &s, &c);
    Reference ref;
    if (std::isfinite(a)) ref.SinCos(a, ws, wc);
    std::printf("  differs: %a (0x%08x): sin %a want %a, cos %a want %a\n", a, u, s, ws, c, wc);
  }
}

int All(int threads, const char* hard_file) {
  const auto start = std::chrono::steady_clock::now();
  // The non-negative bit patterns, with their negations beside them.
  constexpr uint64_t kEnd = 0x80000000u;
  constexpr uint32_t kBlock = 1u << 16;
  std::atomic<uint64_t> next{0};
  std::mutex mutex;
  Tally total;
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      Reference ref;
      Tally mine;
      std::vector<float> x(kBlock);
      for (;;) {
        const uint64_t first = next.fetch_add(kBlock);
        if (first >= kEnd) break;
        for (uint32_t i = 0; i < kBlock; ++i) x[i] = FromBits(static_cast<uint32_t>(first + i));
        CheckBlock(ref, x.data(), static_cast<int>(kBlock), mine, hard_file != nullptr);
        const uint64_t done = first / kBlock + 1;
        if (done % 2048 == 0) {
          std::lock_guard<std::mutex> lock(mutex);
          const double s =
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          std::fprintf(stderr, "  about %.0f%% after %.0f s\n",
                       100.0 * static_cast<double>(first) / static_cast<double>(kEnd), s);
        }
      }
      std::lock_guard<std::mutex> lock(mutex);
      total.Add(mine);
    });
  }
  for (std::thread& t : pool) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Print(total, "every single");
  std::printf("  %.0f s on %d threads\n", seconds, threads);
  if (hard_file) {
    std::sort(total.accurate.begin(), total.accurate.end());
    FILE* f = std::fopen(hard_file, "w");
    if (!f) {
      std::perror(hard_file);
      return 2;
    }
    for (uint32_t u : total.accurate) std::fprintf(f, "0x%08x\n", u);
    std::fclose(f);
  }
  return total.differ == 0 ? 0 : 1;
}

// The table and the inline path's constants, each the double nearest the
// value it stands for.
int CheckConstants() {
  int bad = 0;
  mpfr_t pi, v, r;
  mpfr_inits2(600, pi, v, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(pi, MPFR_RNDN);
  auto expect = [&](const char* name, int index, double got, mpfr_t want) {
    if (!Same(got, mpfr_get_d(want, MPFR_RNDN))) {
      std::printf("constant %s[%d] is %a, not %a\n", name, index, got, mpfr_get_d(want, MPFR_RNDN));
      ++bad;
    }
  };
  for (int j = 0; j < 512; ++j) {
    // sin(j pi/256), exactly 0 or 1 or -1 at the multiples of pi/2.
    if (j % 128 == 0) {
      mpfr_set_si(v, j == 128 ? 1 : (j == 384 ? -1 : 0), MPFR_RNDN);
    } else {
      mpfr_mul_si(v, pi, j, MPFR_RNDN);
      mpfr_div_ui(v, v, 256, MPFR_RNDN);
      mpfr_sin(v, v, MPFR_RNDN);
    }
    expect("kTable.hi", j, sincos::kTable[j].hi, v);
    mpfr_sub_d(r, v, sincos::kTable[j].hi, MPFR_RNDN);
    expect("kTable.lo", j, sincos::kTable[j].lo, r);
  }
  // pi/256 = C1 + C2 + C3 + C4, each the rest rounded to 26, 26, 26 and 53
  // bits.
  mpfr_div_ui(v, pi, 256, MPFR_RNDN);
  const double pieces[4] = {sincos::kC1, sincos::kC2, sincos::kC3, sincos::kC4};
  const int widths[4] = {26, 26, 26, 53};
  for (int i = 0; i < 4; ++i) {
    mpfr_t w;
    mpfr_init2(w, widths[i]);
    mpfr_set(w, v, MPFR_RNDN);
    expect("kC", i + 1, pieces[i], w);
    mpfr_clear(w);
    mpfr_sub_d(v, v, pieces[i], MPFR_RNDN);
  }
  mpfr_ui_div(v, 256, pi, MPFR_RNDN);
  expect("kInvStep", 0, sincos::kInvStep, v);
  struct Series {
    const char* name;
    double value;
    int factorial;
  } series[] = {{"kS1", sincos::kS1, 3},
                {"kS2", sincos::kS2, 5},
                {"kS3", sincos::kS3, 7},
                {"kS4", sincos::kS4, 9},
                {"kC2Taylor", sincos::kC2Taylor, 4},
                {"kC3Taylor", sincos::kC3Taylor, 6},
                {"kC4Taylor", sincos::kC4Taylor, 8},
                {"kC5Taylor", sincos::kC5Taylor, 10}};
  for (const Series& s : series) {
    mpfr_fac_ui(v, static_cast<unsigned long>(s.factorial), MPFR_RNDN);
    mpfr_ui_div(v, 1, v, MPFR_RNDN);
    if (s.factorial % 4 == 2 || s.factorial % 4 == 3) mpfr_neg(v, v, MPFR_RNDN);
    expect(s.name, 0, s.value, v);
  }
  mpfr_clears(pi, v, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_free_cache();
  return bad;
}

// The angles the animation's points take in `frames` frames of `count`
// points: the layout's, each advanced by PiValue / 90 once a frame.
void AnimationAngles(int count, int frames, std::unordered_set<uint32_t>& angles) {
  const double pi_value = static_cast<double>(3.1415f);
  const double step = pi_value / 90;
  for (int i = 1; i <= count; ++i) {
    float a = static_cast<float>((static_cast<double>(i) - count * 2.0) * 14 * pi_value / 180);
    for (int f = 0; f < frames; ++f) {
      if (!angles.insert(ToBits(a)).second && f > 0) break;  // joins a path seen before
      a = static_cast<float>(static_cast<double>(a) + step);
    }
  }
}

// Arguments hard to round: a share of those that needed the accurate path
// in a full run (tests/sincos_hard.inc), and one where a C library's cos
// rounds the wrong way.
constexpr uint32_t kHard[] = {
#include "sincos_hard.inc"
};

// Checks x[0..n) and their negations on `threads` threads.
Tally CheckAll(const std::vector<float>& x, int threads) {
  std::vector<Tally> tallies(static_cast<size_t>(threads));
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads));
  const size_t share = (x.size() + static_cast<size_t>(threads) - 1) / static_cast<size_t>(threads);
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      const size_t first = share * static_cast<size_t>(t);
      if (first >= x.size()) return;
      const size_t n = std::min(share, x.size() - first);
      Reference ref;
      CheckBlock(ref, x.data() + first, static_cast<int>(n), tallies[static_cast<size_t>(t)],
                 false);
    });
  }
  for (std::thread& t : pool) t.join();
  Tally total;
  for (const Tally& t : tallies) total.Add(t);
  return total;
}

std::vector<float> Singles(const std::unordered_set<uint32_t>& bits) {
  std::vector<float> x;
  x.reserve(bits.size());
  for (uint32_t u : bits) x.push_back(FromBits(u));
  std::sort(x.begin(), x.end());
  return x;
}

// Every angle of 100,000 frames at 400, 123, 7 and 1 points.
int Animation(int threads) {
  const auto start = std::chrono::steady_clock::now();
  std::unordered_set<uint32_t> angles;
  for (int count : {400, 123, 7, 1}) AnimationAngles(count, 100000, angles);
  const Tally t = CheckAll(Singles(angles), threads);
  Print(t, "every angle of 100,000 frames at 400, 123, 7 and 1 points (and their negations)");
  std::printf("  %.0f s on %d threads\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              threads);
  return t.differ == 0 ? 0 : 1;
}

int Sample() {
  const auto start = std::chrono::steady_clock::now();
  const int threads = 2;
  const int bad = CheckConstants();
  Reference ref;
  Tally hard;
  std::vector<float> x;
  for (uint32_t u : kHard) x.push_back(FromBits(u));
  CheckBlock(ref, x.data(), static_cast<int>(x.size()), hard, false);
  Print(hard, "hard cases (and their negations)");

  // The angles of the first frames of the two larger counts, with their
  // bounces, and of every frame of the smaller ones to 100,000.
  std::unordered_set<uint32_t> angles;
  AnimationAngles(400, 1500, angles);
  AnimationAngles(123, 2500, angles);
  AnimationAngles(7, 100000, angles);
  AnimationAngles(1, 100000, angles);
  const Tally animation = CheckAll(Singles(angles), threads);
  Print(animation, "the animation's angles (and their negations)");

  std::mt19937 gen(23);
  x.clear();
  for (int i = 0; i < 400000; ++i) x.push_back(FromBits(static_cast<uint32_t>(gen())));
  const Tally random = CheckAll(x, threads);
  Print(random, "singles at random (and their negations)");

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.1f s\n", seconds);
  const bool ok = bad == 0 && hard.differ == 0 && animation.differ == 0 && random.differ == 0;
  std::printf("%s\n", ok ? "all correctly rounded" : "FAILED");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace spiral

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "all") {
    const unsigned cores = std::thread::hardware_concurrency();
    const int threads = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(cores ? cores : 1);
    return spiral::All(threads > 0 ? threads : 1, argc > 3 ? argv[3] : nullptr);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  if (mode == "sample") return spiral::Sample();
  if (mode == "animation") {
    const int threads = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(cores ? cores : 1);
    return spiral::Animation(threads > 0 ? threads : 1);
  }
  std::fprintf(stderr,
               "usage: sincos_check all [THREADS] [HARD_FILE] | sincos_check animation [THREADS] | "
               "sincos_check sample\n");
  return 2;
}
