// Tesseract's OpenMP threads stay off on every thread that recognises, whatever the
// environment says: pages recognised side by side would otherwise each start a team of
// threads. CTest runs this once more without OMP_THREAD_LIMIT.

#include "platform/ocr/text_recognizer.h"
#include "receipt_image.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <thread>

namespace qd {
namespace {

struct OpenMpSettings {
  int maxThreads = -1;
  int maxActiveLevels = -1;
};

// The OpenMP settings of a new thread after it recognised a page.
OpenMpSettings settingsAfterRecognisingOnANewThread(const QImage& page) {
  OpenMpSettings settings;
  std::thread thread([&] {
    EXPECT_TRUE(TextRecognizer::recognize(page, test::kScanDpi, OcrSettings{}));
    settings = {omp_get_max_threads(), omp_get_max_active_levels()};
  });
  thread.join();
  return settings;
}

TEST(OpenMpThreads, EveryRecognisingThreadHoldsItsEngineToOneThread) {
  const QImage page = test::drawReceipt({QStringLiteral("Summe 12,50")}).image;
  // The first thread and any later one: each keeps its own settings.
  for (int thread = 0; thread < 2; ++thread) {
    const OpenMpSettings settings = settingsAfterRecognisingOnANewThread(page);
    EXPECT_EQ(settings.maxThreads, 1) << thread;
    EXPECT_EQ(settings.maxActiveLevels, 0) << thread;
  }
}

}  // namespace
}  // namespace qd
