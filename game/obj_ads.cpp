/*
 * Starts the advert backend with the game's key, then caches four kinds for later.
 */
#include "game/objects.h"

namespace game {

void ObjAds::on_create() {
  plat::AdvertBackend& ads = engine().adverts();
  ads.init(game.ad_key, 391);  // kinds 1, 2, 4, 128 and 256
  for (int kind : {3, 4, 128, 256}) ads.cache(kind);
}

}  // namespace game
