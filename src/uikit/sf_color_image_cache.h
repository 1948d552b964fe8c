// SFColorImageCache: tinted images, by image name and tint key ("<colour key>-{w, h}").
//
// Table rows tint the same small icons on every redraw, so each tint of a named image is made
// once; the size is part of the key, so one icon in several sizes has one entry per size. The
// cache lives as long as the process and only grows. The shared instance is made once, safely
// from any thread; the cache itself is used on the main thread only.

#ifndef QUILLDESK_UIKIT_SF_COLOR_IMAGE_CACHE_H_
#define QUILLDESK_UIKIT_SF_COLOR_IMAGE_CACHE_H_

#include <QHash>
#include <QImage>
#include <QString>
#include <optional>

namespace qd {

class SFColorImageCache {
 public:
  static SFColorImageCache& sharedCache();

  std::optional<QImage> image(const QString& imageName, const QString& tintKey) const;
  void insert(const QString& imageName, const QString& tintKey, const QImage& image);
  // The number of tints kept for imageName.
  qsizetype tintCount(const QString& imageName) const { return cache_.value(imageName).size(); }

 private:
  SFColorImageCache() = default;
  QHash<QString, QHash<QString, QImage>> cache_;
};

}  // namespace qd

#endif  // QUILLDESK_UIKIT_SF_COLOR_IMAGE_CACHE_H_
