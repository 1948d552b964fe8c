// A text-keyed dictionary guarded by a serial queue of its own (the library's duplicate
// cache, the script bridge). Any thread may use it.
//
// Reads run synchronously on the queue; writes are queued and return at once. As the
// queue runs one block at a time in order, a thread reading after its own write sees that
// write, and no read overlaps a write. value() blocks the caller only for the queue's
// own short blocks, which never wait on anything.

#ifndef QUILLDESK_FOUNDATION_QY_THREAD_SAFE_DICTIONARY_H_
#define QUILLDESK_FOUNDATION_QY_THREAD_SAFE_DICTIONARY_H_

#include "platform/kit/serial_queue.h"

#include <QHash>
#include <QString>

#include <optional>

namespace qd {

template <typename T>
class QYThreadSafeDictionary {
 public:
  QYThreadSafeDictionary() = default;
  QYThreadSafeDictionary(const QYThreadSafeDictionary&) = delete;
  QYThreadSafeDictionary& operator=(const QYThreadSafeDictionary&) = delete;

  std::optional<T> value(const QString& key) const {
    std::optional<T> found;
    queue_.sync([&] {
      auto it = dictionary_.constFind(key);
      if (it != dictionary_.constEnd()) found = *it;
    });
    return found;
  }

  void setValue(T value, const QString& key) {
    queue_.async([this, value = std::move(value), key] { dictionary_.insert(key, value); });
  }

  // Removing a missing key changes nothing.
  void removeValue(const QString& key) {
    queue_.async([this, key] { dictionary_.remove(key); });
  }

 private:
  // Touched only on queue_. Declared first so that it outlives the queue, whose
  // destruction still runs the writes already queued.
  QHash<QString, T> dictionary_;
  mutable SerialQueue queue_{QStringLiteral("com.vxledra.threadSafeDictionary")};
};

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_QY_THREAD_SAFE_DICTIONARY_H_
