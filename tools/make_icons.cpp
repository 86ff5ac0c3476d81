// make_icons: makes the program's icons from one of its own frames.
//
//   make_icons FRAME.png X Y SIZE OUT_DIR [WINDOW_ICON.cpp]
//
// FRAME.png is a screenshot the program saved itself (--screenshot). The
// square of SIZE pixels at X, Y (from the top left) is scaled down to the
// icon sizes of the desktop's hicolor theme and written as OUT_DIR/48.png,
// 128.png and 256.png; OUT_DIR/scalable.svg is the same square drawn with
// circles, the frame's dots found again (MakeSvg); WINDOW_ICON.cpp, if
// named, holds the 48 x 48 pixels for the window (platform/sdl/window_icon.h).
// The web page takes the same icons for its favicon and its manifest.
//
// The dots sit on a rounded square of the screen's own black, so that the
// icon reads on a light panel as on a dark one; outside it the icon is
// transparent. Each icon pixel is the area average of the frame pixels it
// covers, colour weighted by coverage, so that the thin rings of the dots
// shrink into soft dots instead of vanishing as they would if pixels were
// merely picked; that coverage, raised so that a ring which fills part of
// an icon pixel still shows, is how much of the dots' colour it takes over
// the black.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "services/circles.h"

namespace {

constexpr std::array<int, 3> kSizes = {48, 128, 256};
constexpr int kWindowIconSize = 48;
// The dots' share of a pixel's colour is coverage times this, at most 1.
constexpr double kCoverageGain = 2.5;
// The black square's corner radius, as a share of the icon's side.
constexpr double kCornerShare = 0.125;

// How much of the icon pixel (x, y) of an icon `side` pixels wide the
// rounded square covers: 1 inside, 0 outside, a linear ramp over the one
// pixel its edge crosses.
double SquareCover(int x, int y, int side) {
  const double r = kCornerShare * side;
  const double cx = x + 0.5, cy = y + 0.5;
  // The distance from the pixel's centre to the square with its corners
  // rounded: to the inner square of side `side - 2r`, less r.
  const double dx = std::max(std::abs(cx - side / 2.0) - (side / 2.0 - r), 0.0);
  const double dy = std::max(std::abs(cy - side / 2.0) - (side / 2.0 - r), 0.0);
  const double outside = std::sqrt(dx * dx + dy * dy) - r;  // < 0 inside
  return std::clamp(0.5 - outside, 0.0, 1.0);
}

struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // rows top-down, R G B A
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "make_icons: %s\n", message.c_str());
  return 1;
}

bool ReadPng(const char* path, Rgba* out, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    *error = std::string(path) + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
    *error = std::string(path) + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const Rgba& icon, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(icon.width);
  image.height = static_cast<png_uint_32>(icon.height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, icon.pixels.data(), 0, nullptr)) {
    *error = path + ": " + image.message;
    return false;
  }
  return true;
}

// How much of source pixel s (of n source pixels over m target pixels)
// falls into target pixel t, as a fraction of the source pixel.
double Overlap(int s, int t, int n, int m) {
  const double lo = std::max(static_cast<double>(s), static_cast<double>(t) * n / m);
  const double hi = std::min(static_cast<double>(s + 1), static_cast<double>(t + 1) * n / m);
  return std::max(0.0, hi - lo);
}

Rgba Scale(const Rgba& frame, int x0, int y0, int size, int target) {
  Rgba icon;
  icon.width = icon.height = target;
  icon.pixels.resize(static_cast<size_t>(target) * target * 4);
  const double step = static_cast<double>(size) / target;
  for (int ty = 0; ty < target; ++ty) {
    for (int tx = 0; tx < target; ++tx) {
      double cover = 0, r = 0, g = 0, b = 0;
      const int sy0 = static_cast<int>(std::floor(ty * step));
      const int sx0 = static_cast<int>(std::floor(tx * step));
      const int sy1 = std::min(size, static_cast<int>(std::ceil((ty + 1) * step)));
      const int sx1 = std::min(size, static_cast<int>(std::ceil((tx + 1) * step)));
      for (int sy = sy0; sy < sy1; ++sy) {
        const double wy = Overlap(sy, ty, size, target);
        for (int sx = sx0; sx < sx1; ++sx) {
          const double w = wy * Overlap(sx, tx, size, target);
          const uint8_t* p =
              &frame.pixels[(static_cast<size_t>(y0 + sy) * frame.width + x0 + sx) * 4];
          if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;  // background
          cover += w;
          r += w * p[0];
          g += w * p[1];
          b += w * p[2];
        }
      }
      uint8_t* q = &icon.pixels[(static_cast<size_t>(ty) * target + tx) * 4];
      q[3] = static_cast<uint8_t>(std::lround(255 * SquareCover(tx, ty, target)));
      if (cover <= 0 || q[3] == 0) continue;  // black, or transparent outside the square
      const double share = std::min(1.0, kCoverageGain * cover / (step * step));
      q[0] = static_cast<uint8_t>(std::lround(share * r / cover));
      q[1] = static_cast<uint8_t>(std::lround(share * g / cover));
      q[2] = static_cast<uint8_t>(std::lround(share * b / cover));
    }
  }
  return icon;
}

bool WriteWindowIcon(const std::string& path, const Rgba& icon) {
  std::ofstream out(path, std::ios::binary);
  out << "// Made by make_icons from a frame of the program's own: the window's icon.\n"
         "#include \"platform/sdl/window_icon.h\"\n\n"
         "namespace spiral {\n"
         "namespace {\n\n"
         "const uint8_t kPixels["
      << icon.pixels.size() << "] = {";
  for (size_t i = 0; i < icon.pixels.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    out << ' ' << static_cast<int>(icon.pixels[i]) << ',';
  }
  out << "\n};\n\n"
         "}  // namespace\n\n"
         "IconImage WindowIcon() {\n"
         "  return IconImage{"
      << icon.width << ", " << icon.height
      << ", kPixels};\n"
         "}\n\n"
         "}  // namespace spiral\n";
  out.close();
  return static_cast<bool>(out);
}

// The SVG: the frame's dots found again as circles. The program draws every
// dot as a midpoint circle of radius 0 to 4 (services/circles.h), so each
// pixel of the square is covered by the largest circles whose pixels are all
// of its colour, largest first, and what no larger circle explains is a dot
// of radius 0. Every ring drawn is of the colour the frame shows there, and
// together they cover every lit pixel of the square.
std::string MakeSvg(const Rgba& frame, int x0, int y0, int size) {
  auto colour = [&](int x, int y) -> uint32_t {
    if (x < 0 || y < 0 || x >= size || y >= size) return 0;
    const uint8_t* p = &frame.pixels[(static_cast<size_t>(y0 + y) * frame.width + x0 + x) * 4];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  std::vector<bool> covered(static_cast<size_t>(size) * size);
  struct Circle {
    int x, y, r;
  };
  std::map<uint32_t, std::vector<Circle>> by_colour;
  for (int r = spiral::circles::kStampedRadius; r >= 0; --r) {
    const spiral::circles::CircleTable& t = spiral::circles::kCircles;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint32_t c = colour(x + t.dx[r][0], y + t.dy[r][0]);
        if (c == 0) continue;
        bool all = true, adds = false;
        for (int i = 0; i < t.count[r] && all; ++i) {
          const int px = x + t.dx[r][i], py = y + t.dy[r][i];
          all = colour(px, py) == c;
          if (all && !covered[static_cast<size_t>(py) * size + px]) adds = true;
        }
        if (!all || !adds) continue;
        for (int i = 0; i < t.count[r]; ++i)
          covered[static_cast<size_t>(y + t.dy[r][i]) * size + x + t.dx[r][i]] = true;
        by_colour[c].push_back(Circle{x, y, r});
      }
    }
  }
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<!-- Made by make_icons from a frame of the program's own. -->\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 "
      << size << ' ' << size << "\">\n"
      << "<rect width=\"" << size << "\" height=\"" << size << "\" rx=\"" << kCornerShare * size
      << "\" fill=\"#000000\"/>\n";
  char hex[8];
  for (const auto& [c, list] : by_colour) {
    std::snprintf(hex, sizeof hex, "#%06x", c);
    // Rings centred on their pixels' centres; dots of radius 0 as the one
    // pixel they are.
    svg << "<g fill=\"none\" stroke=\"" << hex << "\" transform=\"translate(.5 .5)\">";
    for (const Circle& k : list)
      if (k.r > 0) svg << "<circle cx=\"" << k.x << "\" cy=\"" << k.y << "\" r=\"" << k.r << "\"/>";
    svg << "</g>\n<path fill=\"" << hex << "\" d=\"";
    for (const Circle& k : list)
      if (k.r == 0) svg << 'M' << k.x << ' ' << k.y << "h1v1h-1z";
    svg << "\"/>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7)
    return Fail("usage: make_icons FRAME.png X Y SIZE OUT_DIR [WINDOW_ICON.cpp]");
  Rgba frame;
  std::string error;
  if (!ReadPng(argv[1], &frame, &error)) return Fail(error);
  const int x0 = std::atoi(argv[2]);
  const int y0 = std::atoi(argv[3]);
  const int size = std::atoi(argv[4]);
  if (x0 < 0 || y0 < 0 || size <= 0 || x0 + size > frame.width || y0 + size > frame.height)
    return Fail("the square lies outside the frame");
  const std::string out_dir = argv[5];
  for (int target : kSizes) {
    const Rgba icon = Scale(frame, x0, y0, size, target);
    if (!WritePng(out_dir + "/" + std::to_string(target) + ".png", icon, &error))
      return Fail(error);
    if (argc == 7 && target == kWindowIconSize && !WriteWindowIcon(argv[6], icon))
      return Fail(std::string("cannot write ") + argv[6]);
  }
  std::ofstream svg(out_dir + "/scalable.svg", std::ios::binary);
  svg << MakeSvg(frame, x0, y0, size);
  svg.close();
  if (!svg) return Fail("cannot write " + out_dir + "/scalable.svg");
  return 0;
}
