/*
 * Turns an instant into float seconds, stepping down to the next lower float when the cast rounded
 * up.
 */
#include "window/recent_list.h"

#include <cmath>

namespace qd {

float recentListResetValue(const QDateTime& now) {
  const double seconds = static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0;
  float stored = static_cast<float>(seconds);
  if (static_cast<double>(stored) > seconds) stored = std::nextafter(stored, 0.0f);
  return stored;
}

}  // namespace qd
