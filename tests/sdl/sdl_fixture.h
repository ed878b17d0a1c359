/*
 * Gives a test on the real SDL backend its host and a way to check what was drawn. A test draws on
 * the fixture's host, then ends the frame, which is saved as a PNG and loaded again as pixels.
 * Colours are compared channel by channel within a tolerance, so smoothing and rounding don't fail
 * a test. Generated pictures and default screenshots share one temporary directory per process.
 */
#pragma once
// Shared helpers for the real-backend tests: a host per test, PNG files made
// on the fly, and screenshots read back as pixels.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/sdl/host.h"

namespace sdltest {

using plat::Colour;

constexpr Colour kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0,
                 kYellow = 0x00FFFF;

// RGBA of a pixel of a generated image.
struct Rgba {
  unsigned char r, g, b, a;
};

// The process id in the directory name keeps test processes running side by side from overwriting
// each other's files. Within one process the same name gives the same path, so a later file
// replaces an earlier one.
inline std::string temp_path(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("kiv_sdl_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

inline void write_png(const std::string& path, int w, int h, const std::function<Rgba(int, int)>& px) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = px(x, y);
      // Rows are stepped by pitch, not by w * 4, because SDL may pad them.
      auto* p = static_cast<unsigned char*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

// A screenshot read back: colours as BGR integers like the drawing colours.
class Shot {
 public:
  explicit Shot(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (raw) s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    if (raw) SDL_FreeSurface(raw);
  }
  ~Shot() {
    if (s_) SDL_FreeSurface(s_);
  }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  bool ok() const { return s_ != nullptr; }
  int w() const { return s_ ? s_->w : 0; }
  int h() const { return s_ ? s_->h : 0; }
  // Needs ok() and coordinates inside the picture, as nothing is checked here. A red pixel with
  // bytes FF, 00, 00 gives 0x0000FF, which equals kRed.
  Colour at(int x, int y) const {
    auto* p = static_cast<const unsigned char*>(s_->pixels) + y * s_->pitch + x * 4;
    return Colour(p[0]) | Colour(p[1]) << 8 | Colour(p[2]) << 16;
  }
  size_t distinct() const {
    std::set<Colour> cs;
    for (int y = 0; y < h(); ++y)
      for (int x = 0; x < w(); ++x) cs.insert(at(x, y));
    return cs.size();
  }

 private:
  SDL_Surface* s_ = nullptr;
};

// Within `tol` in every channel.
inline bool near(Colour a, Colour b, int tol = 24) {
  for (int sh = 0; sh < 24; sh += 8) {
    int d = int((a >> sh) & 255) - int((b >> sh) & 255);
    if (d > tol || d < -tol) return false;
  }
  return true;
}

class SdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns with host still null, so a derived SetUp must test host before using it.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (ctest runs this under xvfb-run)";
    std::string why;
    host = plat::sdl::make_sdl_host("sdl test", &why);
    ASSERT_NE(host, nullptr) << why;
  }
  plat::sdl::GlDraw& draw() { return host->draw(); }
  // Ends the frame and reads the picture back.
  std::unique_ptr<Shot> finish(const std::string& name = "shot.png") {
    draw().end_frame();
    std::string path = temp_path(name);
    EXPECT_TRUE(draw().save_screenshot(path));
    return std::make_unique<Shot>(path);
  }
  std::unique_ptr<plat::sdl::SdlHost> host;
};

}  // namespace sdltest
