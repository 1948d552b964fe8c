#include "platform/ocr/text_recognizer.h"

#include "platform/kit/log.h"

#include <QPainter>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentMap>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <source_location>
#include <memory>
#include <mutex>
#include <numeric>

namespace qd {

namespace {

// Below this Tesseract distrusts a given resolution and guesses its own.
constexpr double kLowestTrustedDpi = 70;
// Where the recogniser reads best; the accurate level enlarges smaller scans to it.
constexpr double kAccurateDpi = 300;
// Keeps an enlargement of a large but coarse image within reason (about A3 at 300 dpi).
constexpr double kMostAccuratePixels = 18e6;

// The line is the caller's, so a log line points at the place that wrote it.
void logOcr(int level, const char* function, const QString& message,
           std::source_location where = std::source_location::current()) {
  LumoLog::shared().logLevel(level, where.file_name(), function, static_cast<int>(where.line()), std::nullopt, message);
}

// Tesseract's inner loops run on OpenMP threads of their own, which gain nothing on pages
// and crowd out the pages recognised side by side. OMP_THREAD_LIMIT would say so, but
// libgomp reads it only when it is loaded, before main. Its thread count and nesting are
// settings of each thread (a new thread starts from the process's initial values), so
// every thread that recognises holds its own engine to one thread, whatever the
// environment says.
void keepTesseractOnItsThread() {
  thread_local bool held = false;
  if (held) return;
  omp_set_dynamic(0);
  omp_set_num_threads(1);
  omp_set_max_active_levels(0);
  held = true;
}

// The engine of the calling thread, loaded for the settings' languages.
class ThreadEngine {
 public:
  tesseract::TessBaseAPI* engineFor(const OcrSettings& settings, OcrError* error) {
    if (api_ && languages_ == settings.languages && correction_ == settings.languageCorrection) return api_.get();
    api_ = std::make_unique<tesseract::TessBaseAPI>();
    languages_.clear();
    // The word lists can only be chosen while the data loads.
    std::vector<std::string> names{"load_system_dawg", "load_freq_dawg"};
    std::string dictionaries = settings.languageCorrection ? "1" : "0";
    std::vector<std::string> values{dictionaries, dictionaries};
    QByteArray languages = settings.languages.toUtf8();
    if (api_->Init(nullptr, languages.constData(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0) {
      api_.reset();
      if (error) error->message = QStringLiteral("Cannot load the recognition data for %1").arg(settings.languages);
      return nullptr;
    }
    // Its remarks on guessed resolutions and the like belong nowhere near stderr. debug_file is
    // one of tesseract's global parameters, so only the first engine sets it: engines of other
    // threads setting it at once would write the same string together.
    static std::once_flag quieted;
    std::call_once(quieted, [this] { api_->SetVariable("debug_file", "/dev/null"); });
    languages_ = settings.languages;
    correction_ = settings.languageCorrection;
    return api_.get();
  }

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
  QString languages_;
  bool correction_ = false;
};

ThreadEngine& threadEngine() {
  thread_local ThreadEngine engine;
  return engine;
}

// 8-bit grey or RGB rows as Tesseract takes them; transparency over white, as a page shows it.
QImage tesseractPixels(const QImage& image) {
  if (image.hasAlphaChannel()) {
    QImage opaque(image.size(), QImage::Format_RGB888);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque;
  }
  switch (image.format()) {
    case QImage::Format_Grayscale8:
      return image;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Grayscale16:
      return image.convertToFormat(QImage::Format_Grayscale8);
    default:
      return image.convertToFormat(QImage::Format_RGB888);
  }
}

QRect wordBox(const tesseract::ResultIterator& it, double scale) {
  int left = 0, top = 0, right = 0, bottom = 0;
  it.BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
  if (scale == 1) return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
  QRectF scaled(left / scale, top / scale, (right - left) / scale, (bottom - top) / scale);
  return scaled.toAlignedRect();
}

// Lines in Tesseract's reading order, each word with its line's confidence.
std::vector<OcrWord> collectWords(tesseract::TessBaseAPI& api, double scale) {
  std::vector<OcrWord> words;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it || it->Empty(tesseract::RIL_WORD)) return words;
  do {
    double confidence = std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0, 0.0, 1.0);
    do {
      std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
      QString word = text ? QString::fromUtf8(text.get()).trimmed() : QString();
      // A word never holds white space; should one, it is one word per run of letters.
      for (const QString& part : word.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        words.push_back({part, wordBox(*it, scale), confidence});
      }
    } while (!it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) && it->Next(tesseract::RIL_WORD));
  } while (it->Next(tesseract::RIL_TEXTLINE));
  return words;
}

}  // namespace

std::optional<OcrResult> TextRecognizer::recognize(const QImage& image, double dpi, const OcrSettings& settings,
                                                   OcrError* error) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    if (error) error->message = QStringLiteral("The image has no pixels");
    return std::nullopt;
  }
  keepTesseractOnItsThread();
  tesseract::TessBaseAPI* api = threadEngine().engineFor(settings, error);
  if (!api) return std::nullopt;

  double scale = 1;
  if (settings.level == OcrLevel::Accurate && dpi >= 1 && dpi < kAccurateDpi) {
    double pixels = static_cast<double>(image.width()) * image.height();
    scale = std::min(kAccurateDpi / dpi, std::sqrt(kMostAccuratePixels / pixels));
    scale = std::max(scale, 1.0);
  }
  QImage pixels = tesseractPixels(
      scale == 1 ? image
                 : image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  api->SetImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.depth() / 8,
                static_cast<int>(pixels.bytesPerLine()));
  if (dpi * scale >= kLowestTrustedDpi) api->SetSourceResolution(static_cast<int>(std::lround(dpi * scale)));

  std::optional<OcrResult> result;
  if (api->Recognize(nullptr) == 0) {
    result = OcrResult{image.size(), collectWords(*api, scale)};
  } else {
    logOcr(kLogWarning, __func__, QStringLiteral("Tesseract could not recognise the image"));
    if (error) error->message = QStringLiteral("Recognition failed");
  }
  // The page image and the results go; the loaded language data stays for the next call.
  api->Clear();
  return result;
}

std::vector<std::optional<OcrResult>> TextRecognizer::recognizeAll(const std::vector<Page>& pages,
                                                                   const OcrSettings& settings) {
  std::vector<int> indices(pages.size());
  std::iota(indices.begin(), indices.end(), 0);
  return QtConcurrent::blockingMapped<std::vector<std::optional<OcrResult>>>(
      indices, [&](int index) { return recognize(pages[index].image, pages[index].dpi, settings); });
}

}  // namespace qd
