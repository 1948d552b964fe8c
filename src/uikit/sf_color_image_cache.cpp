/*
 * Keeps a hash of tints inside a hash of image names. Callers look a tint up with image() and, on
 * nothing, make it themselves and hand it to insert().
 */
#include "uikit/sf_color_image_cache.h"

namespace qd {

SFColorImageCache& SFColorImageCache::sharedCache() {
  static SFColorImageCache* const shared =
      new SFColorImageCache;  // never destroyed: images outlive QApplication
  return *shared;
}

std::optional<QImage> SFColorImageCache::image(const QString& imageName, const QString& tintKey) const {
  const auto tints = cache_.constFind(imageName);
  if (tints == cache_.constEnd()) return std::nullopt;
  const auto image = tints->constFind(tintKey);
  if (image == tints->constEnd()) return std::nullopt;
  return *image;
}

// Creates the inner hash for a new name; an existing tint with the same key is replaced.
void SFColorImageCache::insert(const QString& imageName, const QString& tintKey, const QImage& image) {
  cache_[imageName].insert(tintKey, image);
}

}  // namespace qd
