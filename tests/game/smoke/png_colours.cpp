// Counts the distinct colours of a PNG; fails (exit 1) below a minimum, so a
// blank or one-colour screenshot is caught. Usage: png_colours FILE MIN
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <set>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_colours FILE MIN\n");
    return 2;
  }
  SDL_Surface* loaded = IMG_Load(argv[1]);
  if (!loaded) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return 1;
  std::set<Uint32> colours;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) colours.insert(row[x]);
  }
  std::printf("%s: %dx%d, %zu colours\n", argv[1], s->w, s->h, colours.size());
  SDL_FreeSurface(s);
  return colours.size() >= static_cast<size_t>(std::atoi(argv[2])) ? 0 : 1;
}
