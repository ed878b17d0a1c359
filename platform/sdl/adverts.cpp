/*
 * Logs advert calls and keeps the set of kinds being shown, from which draw paints one placeholder
 * panel each. Showing a kind twice still gives one panel.
 */
#include "platform/sdl/adverts.h"

namespace plat::sdl {

namespace {
constexpr double kW = 320, kH = 50, kGap = 4;
}

void SdlAdverts::record(Call c) {
  // Once full, the log keeps the earliest calls and drops new ones.
  if (calls_.size() < kKeepCalls) calls_.push_back(std::move(c));
}

void SdlAdverts::init(const std::string& app_key, int kinds) { record({"init", kinds, app_key}); }
void SdlAdverts::cache(int kind) { record({"cache", kind, {}}); }
void SdlAdverts::show(int kind) {
  record({"show", kind, {}});
  shown_.insert(kind);
}
void SdlAdverts::hide(int kind) {
  record({"hide", kind, {}});
  shown_.erase(kind);
}

void SdlAdverts::draw(Draw& d, int font, double gui_w, double gui_h) const {
  double y2 = gui_h;
  for (size_t i = 0; i < shown_.size(); ++i) {  // one panel per kind, stacked upward
    // With gui_h 480 the first panel spans 430 to 480 and the next 376 to 426, after the gap of 4.
    double x1 = (gui_w - kW) / 2, y1 = y2 - kH;
    d.set_alpha(0.9);
    d.set_colour(0x303030);
    d.rectangle(x1, y1, x1 + kW, y2, false);
    d.set_alpha(1);
    d.set_colour(0xA0A0A0);
    d.rectangle(x1, y1, x1 + kW, y2, true);
    d.set_font(font);
    d.set_colour(c_white);
    d.set_halign(fa_center);
    d.set_valign(fa_middle);
    d.text(x1 + kW / 2, (y1 + y2) / 2, "Advert");
    d.set_halign(fa_left);
    d.set_valign(fa_top);
    y2 = y1 - kGap;
  }
}

}  // namespace plat::sdl
