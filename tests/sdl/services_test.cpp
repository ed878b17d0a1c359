// Audio through SDL_mixer (on the dummy driver) and the advert placeholder.
#include <fstream>

#include "platform/draw.h"
#include "platform/headless/recording_draw.h"
#include "platform/sdl/adverts.h"
#include "platform/sdl/audio.h"
#include "sdl/sdl_fixture.h"

using namespace sdltest;
using plat::SoundInfo;

namespace {
// Two seconds of a quiet 8-bit mono tone.
void write_wav(const std::string& path) {
  // At 8 bits mono one sample is one byte, so n = 16000 is both the sample count and the data
  // size.
  const uint32_t rate = 8000, n = rate * 2;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
  // data chunk's header make 36, plus n.
  f.write("RIFF", 4), u32(36 + n), f.write("WAVE", 4);
  f.write("fmt ", 4), u32(16), u16(1), u16(1), u32(rate), u32(rate), u16(1), u16(8);
  f.write("data", 4), u32(n);
  // A square wave around 128, the silent level of unsigned 8-bit sound. It flips between 118 and
  // 138 every 20 samples, so a period is 40 samples, or 200 Hz at this rate.
  for (uint32_t i = 0; i < n; ++i) f.put(static_cast<char>(128 + ((i / 20) % 2 ? 10 : -10)));
}
}  // namespace

TEST(SdlAudio, PlaysStopsAndSkipsWhatCannotLoad) {
  if (!std::getenv("SDL_AUDIODRIVER")) GTEST_SKIP() << "ctest sets SDL_AUDIODRIVER=dummy";
  plat::sdl::SdlAudio audio;
  ASSERT_TRUE(audio.available());
  SoundInfo tone{"tone", temp_path("tone.wav")};
  write_wav(tone.file);
  audio.play(1, tone, 3, false);
  audio.play(2, tone, 3, true);
  // The tone lasts two seconds, so even the sound started with false is still running when it is
  // asked about.
  EXPECT_TRUE(audio.is_playing(1));
  EXPECT_TRUE(audio.is_playing(2));
  audio.stop(1);
  EXPECT_FALSE(audio.is_playing(1));
  EXPECT_TRUE(audio.is_playing(2));
  audio.stop_all();
  EXPECT_FALSE(audio.is_playing(2));

  SoundInfo missing{"missing", temp_path("nothing-here.ogg")};
  audio.play(3, missing, 3, false);
  EXPECT_FALSE(audio.is_playing(3));
  // Every channel busy: a higher priority takes one, a lower one is skipped.
  for (int i = 0; i < plat::sdl::SdlAudio::kChannels; ++i) audio.play(10 + i, tone, 2, true);
  audio.play(50, tone, 1, false);
  EXPECT_FALSE(audio.is_playing(50));
  audio.play(51, tone, 5, false);
  EXPECT_TRUE(audio.is_playing(51));
}

TEST(SdlAdverts, ShownKindsAreRecordedAndDrawnAsPlaceholders) {
  plat::sdl::SdlAdverts ads;
  ads.init("0123456789abcdef0123456789abcdef0123456789abcdef", 391);
  ads.cache(3);
  ads.show(3);
  ads.show(256);
  ads.hide(4);
  // One init, one cache, two shows and one hide. Hiding kind 4, which was not shown, is still
  // recorded but leaves kinds 3 and 256 up, hence the two texts below.
  ASSERT_EQ(ads.calls().size(), 5u);
  EXPECT_EQ(ads.calls()[0].op, "init");
  EXPECT_EQ(ads.calls()[0].kind, 391);
  plat::RecordingDraw rec;
  plat::Resources res;
  plat::Draw d(rec, res);
  ads.draw(d, -1, 640, 360);
  EXPECT_EQ(rec.find("text").size(), 2u);
  ads.hide(3);
  ads.hide(256);
  // Without this the texts of the first draw would still be found and the empty checks would fail.
  rec.clear_calls();
  ads.draw(d, -1, 640, 360);
  EXPECT_TRUE(rec.find("text").empty());
  EXPECT_TRUE(rec.find("rect").empty());
}

TEST_F(SdlTest, ShownAdvertIsDrawnAtTheEndOfTheFrame) {
  // The test itself draws only the blue background. The placeholder has to come from end_frame(),
  // which finish() calls before it takes the screenshot.
  host->adverts().show(3);
  draw().begin_frame(kBlue);
  auto shot = finish();
  EXPECT_FALSE(near(shot->at(320, 340), kBlue, 8)) << "placeholder at the foot";
  EXPECT_TRUE(near(shot->at(320, 100), kBlue, 8));
}
