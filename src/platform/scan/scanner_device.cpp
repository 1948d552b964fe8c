/*
 * Drives a scan through SANE: frames read from the device become 8-bit images that are handed to
 * the caller's function one by one. scan() repeats startFrame and readPage for each page, and
 * readPage starts further frames itself when the device sends red, green and blue one after the
 * other. startFrame records in backendThreads_ which threads appeared during sane_start, and
 * cancelBackend lets these end before it calls sane_cancel. cancelled_ tells a stopped scan from a
 * failed one, so scan() looks at it before it reports an error.
 */
#include "platform/scan/scanner_device.h"

#include "platform/kit/log.h"
#include "platform/scan/backend_threads.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qd {

namespace {

constexpr double kMetersPerInch = 0.0254;
// How long a cancel lets the backend's reader end by itself (see backend_threads.h).
constexpr std::chrono::milliseconds kCancelWaitLimit{5000};

// SANE's own start-up; its end runs with the application's (QCoreApplication's destructor).
// Not at exit: backends loaded after sane_init (genesys) have destroyed their statics by then,
// and their sane_exit crashed the program on its way out.
bool initialiseSane() {
  // The static runs this once even when threads meet here, and keeps the result: after a failed
  // sane_init each later call gives false without a new try.
  static const bool ready = [] {
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return false;
    qAddPostRoutine([] { sane_exit(); });
    return true;
  }();
  return ready;
}

QString statusText(SANE_Status status) { return QString::fromUtf8(sane_strstatus(status)); }

SANE_Handle handleOf(void* handle) { return static_cast<SANE_Handle>(handle); }

// One frame's samples as 8-bit values; 16-bit samples (machine order) keep their high byte,
// 1-bit ones become black (set bit) or white.
QByteArray eightBitSamples(const QByteArray& data, const SANE_Parameters& p, int samplesPerLine, int lines) {
  // Rows of the device may be padded, so the source steps by bytes_per_line while the result is
  // packed at samplesPerLine. The caller must not pass more lines than data holds whole rows,
  // since nothing here checks it.
  QByteArray out(qsizetype(samplesPerLine) * lines, '\0');
  for (int y = 0; y < lines; ++y) {
    const auto* row = reinterpret_cast<const uchar*>(data.constData()) + qsizetype(y) * p.bytes_per_line;
    uchar* target = reinterpret_cast<uchar*>(out.data()) + qsizetype(y) * samplesPerLine;
    for (int x = 0; x < samplesPerLine; ++x) {
      if (p.depth == 8) {
        target[x] = row[x];
      } else if (p.depth == 16) {
        target[x] = uchar(reinterpret_cast<const uint16_t*>(row)[x] >> 8);
      } else {
        // The leftmost pixel is the highest bit: x = 9 is read from byte 1 with mask 0x40.
        target[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
      }
    }
  }
  return out;
}

}  // namespace

std::vector<ScannerInfo> listScanners() {
  std::vector<ScannerInfo> scanners;
  if (!initialiseSane()) return scanners;
  const SANE_Device** devices = nullptr;
  // SANE_FALSE asks for network scanners as well as local ones. The list stays SANE's and is
  // replaced by the next call, so the loop copies its strings, up to the closing null.
  if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices) return scanners;
  for (const SANE_Device** device = devices; *device; ++device)
    scanners.push_back({QString::fromUtf8((*device)->name), QString::fromUtf8((*device)->vendor),
                        QString::fromUtf8((*device)->model), QString::fromUtf8((*device)->type)});
  return scanners;
}

std::unique_ptr<ScannerDevice> ScannerDevice::open(const QString& name, ScanError* error) {
  if (!initialiseSane()) {
    if (error) error->message = QStringLiteral("The scanner library could not be started");
    return nullptr;
  }
  SANE_Handle handle = nullptr;
  const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
  if (status != SANE_STATUS_GOOD) {
    if (error) error->message = QStringLiteral("The scanner %1 could not be opened: %2").arg(name, statusText(status));
    return nullptr;
  }
  return std::unique_ptr<ScannerDevice>(new ScannerDevice(name, handle));
}

ScannerDevice::~ScannerDevice() { sane_close(handleOf(handle_)); }

int ScannerDevice::optionIndex(const QString& option) const {
  const QByteArray wanted = option.toUtf8();
  // Option 0 holds the number of options, so the search starts at 1; a null descriptor marks the
  // end, and descriptors without a name are passed over.
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(handleOf(handle_), i);
    if (!descriptor) return -1;
    if (descriptor->name && wanted == descriptor->name) return i;
  }
}

std::optional<ScanError> ScannerDevice::setOption(const QString& option, const QString& value) {
  const int index = optionIndex(option);
  const SANE_Option_Descriptor* d = index < 0 ? nullptr : sane_get_option_descriptor(handleOf(handle_), index);
  if (!d) return ScanError{QStringLiteral("The scanner %1 has no option %2").arg(name_, option)};
  if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
    return ScanError{QStringLiteral("The option %1 cannot be set now").arg(option)};
  // Zero-filled and at least one word long: a number can be written whole, and a string gets its
  // closing zero from the filling.
  QByteArray buffer(std::max<SANE_Int>(d->size, sizeof(SANE_Word)), '\0');
  bool ok = true;
  switch (d->type) {
    case SANE_TYPE_BOOL: {
      const QString v = value.toLower();
      ok = QStringList{"yes", "true", "1", "no", "false", "0"}.contains(v);
      *reinterpret_cast<SANE_Word*>(buffer.data()) = (v == "yes" || v == "true" || v == "1") ? SANE_TRUE : SANE_FALSE;
      break;
    }
    case SANE_TYPE_INT:
      *reinterpret_cast<SANE_Word*>(buffer.data()) = value.toInt(&ok);
      break;
    // Fixed values are 16.16 numbers: 1.5 is stored as 98304.
    case SANE_TYPE_FIXED:
      *reinterpret_cast<SANE_Word*>(buffer.data()) = SANE_FIX(value.toDouble(&ok));
      break;
    case SANE_TYPE_STRING: {
      const QByteArray text = value.toUtf8();
      // Strictly less leaves a byte for the closing zero: a size of 8 takes at most 7 bytes of
      // UTF-8.
      ok = text.size() < d->size;
      if (ok) std::copy(text.cbegin(), text.cend(), buffer.begin());
      break;
    }
    default:
      return ScanError{QStringLiteral("The option %1 takes no value").arg(option)};
  }
  if (!ok) return ScanError{QStringLiteral("%1 is no value for the option %2").arg(value, option)};
  // Only string lists are compared here; for word lists and ranges the status of
  // sane_control_option decides.
  if (d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST &&
      !optionChoices(option).contains(value))
    return ScanError{QStringLiteral("%1 is not one of %2 for the option %3")
                         .arg(value, optionChoices(option).join(QStringLiteral(", ")), option)};
  SANE_Int info = 0;
  const SANE_Status status = sane_control_option(handleOf(handle_), index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
  if (status != SANE_STATUS_GOOD)
    return ScanError{QStringLiteral("The option %1 could not be set to %2: %3").arg(option, value, statusText(status))};
  return std::nullopt;
}

QString ScannerDevice::optionValue(const QString& option) const {
  const int index = optionIndex(option);
  const SANE_Option_Descriptor* d = index < 0 ? nullptr : sane_get_option_descriptor(handleOf(handle_), index);
  if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0) return QString();
  // The word below is read before the type is looked at, so even a shorter string option needs a
  // buffer of one whole word.
  QByteArray buffer(std::max<SANE_Int>(d->size, sizeof(SANE_Word)), '\0');
  if (sane_control_option(handleOf(handle_), index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
    return QString();
  const SANE_Word word = *reinterpret_cast<const SANE_Word*>(buffer.constData());
  switch (d->type) {
    case SANE_TYPE_BOOL: return word ? QStringLiteral("yes") : QStringLiteral("no");
    case SANE_TYPE_INT: return QString::number(word);
    case SANE_TYPE_FIXED: return QString::number(SANE_UNFIX(word));
    case SANE_TYPE_STRING: return QString::fromUtf8(buffer.constData());
    default: return QString();
  }
}

QStringList ScannerDevice::optionChoices(const QString& option) const {
  const int index = optionIndex(option);
  const SANE_Option_Descriptor* d = index < 0 ? nullptr : sane_get_option_descriptor(handleOf(handle_), index);
  QStringList choices;
  if (!d) return choices;
  const auto number = [d](SANE_Word w) {
    return d->type == SANE_TYPE_FIXED ? QString::number(SANE_UNFIX(w)) : QString::number(w);
  };
  if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) choices << QString::fromUtf8(*s);
  } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
    // The first word is the count: {3, 75, 150, 300} gives three choices.
    for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i) choices << number(d->constraint.word_list[i]);
  } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
    choices << number(d->constraint.range->min) << number(d->constraint.range->max);
  }
  return choices;
}

std::vector<int> ScannerDevice::resolutions() const {
  const int index = optionIndex(QStringLiteral(SANE_NAME_SCAN_RESOLUTION));
  const SANE_Option_Descriptor* d = index < 0 ? nullptr : sane_get_option_descriptor(handleOf(handle_), index);
  std::vector<int> result;
  if (!d) return result;
  const auto dpi = [d](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? int(std::lround(SANE_UNFIX(w))) : int(w); };
  if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
    for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i) result.push_back(dpi(d->constraint.word_list[i]));
  } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
    // A range of 50 to 600 gives 50, 75, 150 and so on to 525, then 600. The strict bound in the
    // loop keeps a maximum that is itself a multiple of 75 from appearing twice, and a range of
    // one value gives just that value.
    const int low = std::max(1, dpi(d->constraint.range->min));
    const int high = dpi(d->constraint.range->max);
    result.push_back(low);
    for (int value = (low / 75 + 1) * 75; value < high; value += 75) result.push_back(value);
    if (high > low) result.push_back(high);
  }
  return result;
}

void ScannerDevice::cancel() {
  // Set before the backend is stopped, so that the scanning thread, once its sane_read returns,
  // takes this for a cancel and not for a failure.
  cancelled_ = true;
  cancelBackend();
}

int ScannerDevice::startFrame() {
  const std::set<int> before = processThreadIds();
  const SANE_Status status = sane_start(handleOf(handle_));
  const std::set<int> after = processThreadIds();
  // The lock is taken only to add the new ids, not during sane_start, which may block: cancel()
  // can read the set meanwhile. With ids 10 and 11 before and 10, 11 and 14 after, 14 is added.
  // The ids of earlier frames stay until the next scan.
  std::lock_guard lock(threadsMutex_);
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::inserter(backendThreads_, backendThreads_.end()));
  return status;
}

void ScannerDevice::cancelBackend() {
  std::lock_guard cancelling(cancelMutex_);
  std::set<int> threads;
  {
    // A copy, so that threadsMutex_ is free during the wait of up to five seconds; cancelMutex_
    // stays held to the end, and a second caller waits there.
    std::lock_guard lock(threadsMutex_);
    threads = backendThreads_;
  }
  if (!letThreadsEnd(threads, kCancelWaitLimit))
    LumoLog::shared().logLevel(kLogWarning, __FILE__, __func__, __LINE__, std::nullopt,
                               QStringLiteral("The scanner %1 is cancelled while its reader is busy").arg(name_));
  // Reached after a timeout too: the scan is ended even if a thread still runs.
  sane_cancel(handleOf(handle_));
}

std::optional<QImage> ScannerDevice::readPage(ScanError* error) {
  QByteArray planes[3];
  SANE_Parameters p{};
  bool separate = false;
  for (;;) {
    SANE_Status status = sane_get_parameters(handleOf(handle_), &p);
    if (status != SANE_STATUS_GOOD) {
      error->message = QStringLiteral("The scanner reported no page format: %1").arg(statusText(status));
      return std::nullopt;
    }
    QByteArray data;
    if (p.lines > 0) data.reserve(qsizetype(p.bytes_per_line) * p.lines);
    SANE_Byte buffer[32768];
    SANE_Int length = 0;
    while ((status = sane_read(handleOf(handle_), buffer, sizeof buffer, &length)) == SANE_STATUS_GOOD)
      data.append(reinterpret_cast<const char*>(buffer), length);
    // Looked at before the status, whatever the cancelled read ended with; the part of the page
    // read so far is dropped and error stays empty.
    if (cancelled_) return std::nullopt;
    if (status != SANE_STATUS_EOF) {
      error->message = QStringLiteral("The scanner stopped: %1").arg(statusText(status));
      return std::nullopt;
    }
    // A hand scanner or a feeder may not know the height until the page ends.
    const int lines = p.bytes_per_line > 0 ? int(data.size() / p.bytes_per_line) : 0;
    if (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB) {
      const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
      const QByteArray samples = eightBitSamples(data, p, p.pixels_per_line * channels, lines);
      QImage image(p.pixels_per_line, lines, channels == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
      // Copied row by row, as QImage aligns each line to four bytes: 637 RGB pixels are 1911 bytes
      // in samples but 1912 in the image.
      for (int y = 0; y < lines; ++y)
        memcpy(image.scanLine(y), samples.constData() + qsizetype(y) * p.pixels_per_line * channels,
               size_t(p.pixels_per_line) * channels);
      return image;
    }
    separate = true;
    // Red, green and blue are consecutive in SANE_Frame, so they land in planes 0, 1 and 2 in
    // whatever order the device sends them.
    planes[p.format - SANE_FRAME_RED] = eightBitSamples(data, p, p.pixels_per_line, lines);
    if (p.last_frame) break;
    // Each plane is a frame of its own and needs a sane_start; going through startFrame notes the
    // threads started for it as well.
    status = SANE_Status(startFrame());
    if (status != SANE_STATUS_GOOD) {
      error->message = QStringLiteral("The scanner stopped: %1").arg(statusText(status));
      return std::nullopt;
    }
  }
  const int lines = separate && p.pixels_per_line > 0 ? int(planes[0].size() / p.pixels_per_line) : 0;
  QImage image(p.pixels_per_line, lines, QImage::Format_RGB888);
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < p.pixels_per_line; ++x)
      for (int c = 0; c < 3; ++c)
        if (const qsizetype at = qsizetype(y) * p.pixels_per_line + x; at < planes[c].size())
          image.scanLine(y)[x * 3 + c] = uchar(planes[c][at]);
  return image;
}

std::optional<ScanError> ScannerDevice::scan(const std::function<bool(QImage page)>& onPage, bool untilNoDocuments) {
  cancelled_ = false;
  {
    std::lock_guard lock(threadsMutex_);
    backendThreads_.clear();
  }
  std::optional<ScanError> failure;
  for (int page = 0;; ++page) {
    const SANE_Status status = SANE_Status(startFrame());
    if (cancelled_) break;
    // A feeder that runs empty after a page ends the scan normally; one that is empty from the
    // start is reported as an error below.
    if (status == SANE_STATUS_NO_DOCS && page > 0) break;
    if (status != SANE_STATUS_GOOD) {
      failure = ScanError{QStringLiteral("The scanner could not start: %1").arg(statusText(status))};
      break;
    }
    ScanError error;
    std::optional<QImage> image = readPage(&error);
    if (!image) {
      if (!cancelled_) failure = error;
      break;
    }
    // Asked from the device again for each page. 300 dpi becomes 300 / 0.0254, rounded to 11811
    // dots per metre; without a readable value the image keeps its default.
    const double dpi = optionValue(QStringLiteral(SANE_NAME_SCAN_RESOLUTION)).toDouble();
    if (dpi > 0) {
      image->setDotsPerMeterX(int(std::lround(dpi / kMetersPerInch)));
      image->setDotsPerMeterY(int(std::lround(dpi / kMetersPerInch)));
    }
    // Two sheets that scan alike are still two sheets: the time and the page number set
    // them apart.
    image->setText(QStringLiteral("Creation Time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    image->setText(QStringLiteral("Page"), QString::number(page + 1));
    if (!onPage(std::move(*image)) || !untilNoDocuments) break;
  }
  // Each way out of the loop comes here: SANE wants sane_cancel after a finished scan too, before
  // the next one starts.
  cancelBackend();
  return failure;
}

}  // namespace qd
