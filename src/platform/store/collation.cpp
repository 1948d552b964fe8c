/*
 * Compares two strings by the default locale's rules with one of two collators, which each thread
 * builds on its first call, and reduces the result to -1, 0 or 1.
 */
#include "platform/store/collation.h"

#include <QCollator>

namespace qd {

int localizedCompare(QStringView a, QStringView b, CaseSensitivity sensitivity) {
  // QCollator is reentrant, not thread-safe: one pair per thread.
  thread_local QCollator sensitive = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  thread_local QCollator insensitive = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  int result = (sensitivity == CaseSensitivity::Sensitive ? sensitive : insensitive).compare(a, b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}  // namespace qd
