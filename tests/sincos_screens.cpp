// Where the program's screens would differ had it taken its cosines and
// sines from the C library instead of SinCos: runs the animation with
// COUNT points for FRAMES frames and, for every step, works out DrawX and
// DrawY and the dot they make both ways. A measurement, not a test:
//   sincos_screens COUNT FRAMES
// prints how often the doubles, the singles and the dots differ. Whole
// counts only (each slot is stepped once a frame, so the step's radius,
// angle and height are trail position 1 after the frame).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/spiral.h"
#include "services/sincos.h"
#include "tests/support/fakes.h"

namespace spiral {
namespace {

// The library's, called through pointers so that nothing is folded.
double (*volatile library_cos)(double) = std::cos;
double (*volatile library_sin)(double) = std::sin;

// What PlotPoint makes of a position: whether it is drawn, where, how big
// and in which colour.
struct Dot {
  bool drawn = false;
  int cx = 0, cy = 0, radius = 0, colour = 0;
  bool operator==(const Dot&) const = default;
};

Dot DotAt(float x, float y, float z) {
  const float sx = Spiral::ProjectX(x, y, z), sy = Spiral::ProjectY(x, y, z);
  Dot d;
  if (!(sx > -320 && sx < 319 && sy > -240 && sy < 239)) return d;
  d.drawn = true;
  d.cx = RoundToInt32OrMin(static_cast<double>(sx) + 320);
  d.cy = RoundToInt32OrMin(239 - static_cast<double>(sy));
  const double r = std::floor((static_cast<double>(y) + 20) / 10);
  d.radius = r < 0 ? 0 : static_cast<int>(r);
  const double c = std::floor((static_cast<double>(y) * 4 + 40) / 5);
  d.colour = c > 1 ? (c >= 15 ? 15 : static_cast<int>(c)) : 1;
  return d;
}

int Run(int count, long frames) {
  testing::Rig rig;
  rig.TypeText(std::to_string(count) + "\n");
  auto app = std::make_unique<Spiral>(rig.rt);
  app->StartUp();
  long steps = 0, doubles = 0, singles = 0, dots = 0, frames_with_dots = 0;
  for (long f = 1; f <= frames; ++f) {
    app->Frame();
    bool differs = false;
    for (int s = 1; s <= count; ++s) {
      const double radius = app->TrailRadius[s][1];
      const float angle = app->TrailAngle[s][1], z = app->TrailHeight[s][1];
      double sin_a = 0, cos_a = 0;
      SinCos(angle, &sin_a, &cos_a);
      const double lib_cos = library_cos(angle), lib_sin = library_sin(angle);
      ++steps;
      if (lib_cos == cos_a && lib_sin == sin_a) continue;
      ++doubles;
      const float x = static_cast<float>(radius * cos_a), y = static_cast<float>(radius * sin_a);
      const float lib_x = static_cast<float>(radius * lib_cos);
      const float lib_y = static_cast<float>(radius * lib_sin);
      if (x == lib_x && y == lib_y) continue;
      ++singles;
      if (DotAt(x, y, z) == DotAt(lib_x, lib_y, z)) continue;
      ++dots;
      differs = true;
      std::printf("frame %ld, slot %d: angle %a, radius %a\n", f, s, static_cast<double>(angle),
                  radius);
    }
    frames_with_dots += differs;
  }
  std::printf(
      "%d points, %ld frames, %ld steps: the doubles differ at %ld, DrawX or DrawY at %ld, the "
      "dot at %ld (in %ld frames)\n",
      count, frames, steps, doubles, singles, dots, frames_with_dots);
  return 0;
}

}  // namespace
}  // namespace spiral

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 0 || std::atoi(argv[1]) > spiral::Spiral::kMaxPoints) {
    std::fprintf(stderr, "usage: sincos_screens COUNT FRAMES (a whole COUNT of 0 to 400)\n");
    return 2;
  }
  return spiral::Run(std::atoi(argv[1]), std::atol(argv[2]));
}
