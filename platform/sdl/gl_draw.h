#pragma once
// The OpenGL drawing backend. A frame is drawn into an off-screen picture of
// a fixed size (640 by 360), which end_frame shows in the window, scaled and
// letterboxed; screenshots read that picture. Room views and the GUI layer
// map their region onto the whole picture; with 3D on, the perspective camera
// replaces the view's mapping (the camera sees a left-handed world with y
// growing downward, so a sprite drawn in the local x-y plane faces a camera
// looking along -z, unmirrored).
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/draw_backend.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/gl.h"
#include "platform/sdl/gl_batch.h"
#include "platform/sdl/sprites.h"
#include "platform/sdl/text_atlas.h"

namespace plat::sdl {

class GlDraw : public DrawBackend {
 public:
  // The window's GL context must be current and stay so while this lives.
  GlDraw(SDL_Window* window, int pic_w, int pic_h);
  ~GlDraw() override;
  GlDraw(const GlDraw&) = delete;
  GlDraw& operator=(const GlDraw&) = delete;

  // Looks up GL entry points and makes the picture; false with a reason.
  bool start(std::string& error);
  int picture_width() const { return pic_w_; }
  int picture_height() const { return pic_h_; }
  // Drawn at the end of every frame over everything else, on the GUI layer in
  // 2D (dialogs, advert panels); the frame's drawing state is restored after.
  std::function<void()> overlay;
  // Shows the picture in the window (end_frame does this after the overlay).
  void present();

  void begin_frame(Colour clear_colour) override;
  void set_view(double x, double y, double w, double h) override;
  void end_frame() override;
  bool save_screenshot(const std::string& path) override;
  void display_reset(int antialias, bool vsync) override;
  void set_window_size(int w, int h) override;

  void rect(double x1, double y1, double x2, double y2, const std::array<Colour, 4>& corners, double alpha,
            bool outline) override;
  void roundrect(double x1, double y1, double x2, double y2, double radius, Colour c, double alpha,
                 bool outline) override;
  void line(double x1, double y1, double x2, double y2, double width, Colour c, double alpha) override;
  void triangle(double x1, double y1, double x2, double y2, double x3, double y3, Colour c, double alpha,
                bool outline) override;
  void circle(double x, double y, double r, Colour c, double alpha, bool outline) override;
  void sprite(int id, const SpriteInfo& s, int frame, double left, double top, double w, double h, double ox,
              double oy, double x, double y, double xs, double ys, double angle, Colour blend,
              double alpha) override;
  void text_line(int font, const FontInfo& f, double x, double y, std::string_view line, double xs, double ys,
                 double angle, Colour c, double alpha) override;
  double glyph_advance(int font, const FontInfo& f, char32_t cp) override;
  double line_height(int font, const FontInfo& f) override;
  void set_blend(BlendMode m) override;
  void clear(Colour c, double alpha) override;

  int surface_create(int w, int h) override;
  void surface_free(int id) override;
  bool surface_exists(int id) const override;
  int surface_width(int id) const override;
  int surface_height(int id) const override;
  bool surface_set_target(int id) override;
  void surface_reset_target() override;
  void surface_draw_part(int id, double left, double top, double w, double h, double x, double y, double xs,
                         double ys, Colour c, double alpha) override;

  void set_3d(bool on) override;
  bool in_3d() const override { return state_.in3d; }
  void set_projection(const Projection& p) override;
  void set_hidden(bool on) override;
  void set_culling(bool on) override;
  void set_transform(const Mat4& m) override;
  void set_alpha_test(bool on, double ref) override;
  void block(double x1, double y1, double z1, double x2, double y2, double z2, int sprite,
             const SpriteInfo* s, int frame, double hrep, double vrep, Colour c, double alpha) override;

 private:
  // Everything a frame may change that the overlay must put back.
  struct State {
    int target = -1;  // surface drawn into; -1 the picture
    double vx = 0, vy = 0, vw = 640, vh = 360;
    bool in3d = false, hidden = true, culling = false;
    Mat4 camera{};  // projection times view of the last camera set
    Mat4 transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool alpha_test = false;
    double alpha_ref = 0;
    BlendMode blend = BlendMode::Normal;
  };
  struct Vertex {
    double x, y, u, v;
  };
  struct TextTexture {
    GLuint tex = 0;
    int w = 0, h = 0;
    int64_t used = 0;  // frame of last use
  };

  void apply_state();  // binds the target and sets every GL state from state_
  void apply_projection();
  void apply_alpha_test();
  void bind_target();
  void colour(Colour c, double alpha);
  // A textured (tex != 0) or flat quad with its corners in drawing order. In
  // 3D on the picture it waits in batches_ (see gl_batch.h); anything else
  // drawn, and every change of state the batches do not carry, draws the
  // waiting quads first.
  // `text` marks a line of text placed in the world (see text_passes).
  void quad(const Vertex (&v)[4], GLuint tex, Colour c, double alpha, bool text = false);
  void batch_quad(const Vertex (&v)[4], GLuint tex, Colour c, double alpha, bool text);
  void flush_batches();
  // Draws world text given by `emit`, whose alpha reference is `ref` (0 to 1).
  void text_passes(const std::function<void()>& emit, float ref);
  void polygon(GLenum mode, const double* xy, int n, Colour c, double alpha);
  const TextTexture* text_texture(const FontInfo& f, std::string_view line, bool mipmaps);
  // A line of text placed in the world, on a page of atlas_; null when it
  // does not fit one.
  const TextAtlas::Place* world_text(const FontInfo& f, std::string_view line);
  void evict_text();

  SDL_Window* win_;
  int pic_w_, pic_h_;
  GlFns gl_;
  bool started_ = false;
  RenderTarget picture_;
  FontCache fonts_;
  SpriteCache sprites_;
  std::map<std::string, TextTexture> texts_;
  TextAtlas atlas_;
  std::map<int, RenderTarget> surfaces_;
  int next_surface_ = 1;
  State state_;
  QuadBatches batches_;
  int64_t frame_ = 0;
  int max_texture_ = 4096;
};

}  // namespace plat::sdl
