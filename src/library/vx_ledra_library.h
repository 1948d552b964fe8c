// VXLedraLibrary: the open library, one object per opening of a library package. It owns the
// library's main object context, its two settings records (the shared one and this device's),
// its exchange-rate module, and it is the process-wide current library while it is being
// read or open.
//
// This is the part the records rely on: the current library, its context and settings
// records, the default currency it sets once loaded and resets when closed. Reading a
// package (info file, sync observer, modules, timers) builds on it.
//
// Main thread only, except currentLibrary() and currency(), which any thread may call.

#ifndef QUILLDESK_LIBRARY_VX_LEDRA_LIBRARY_H_
#define QUILLDESK_LIBRARY_VX_LEDRA_LIBRARY_H_

#include "model/exchange_rate_service.h"
#include "model/local_schema.h"
#include "model/settings_schema.h"
#include "platform/store/object_context.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

namespace qd {

class VXLedraLibrary : public std::enable_shared_from_this<VXLedraLibrary> {
 public:
  // A library in its constructed state: no context, no module, not current.
  static std::shared_ptr<VXLedraLibrary> create();
  ~VXLedraLibrary();
  VXLedraLibrary(const VXLedraLibrary&) = delete;
  VXLedraLibrary& operator=(const VXLedraLibrary&) = delete;

  // The library being read or read last, held weakly; null when none is open. In debug
  // mode a missing library is logged.
  static std::shared_ptr<VXLedraLibrary> currentLibrary();
  // The default currency code of the process: "USD" until a library has finished loading
  // and again after it closed.
  static QString currency();

  // The first step of reading: from now on currentLibrary() answers this library, even if
  // reading fails later.
  void makeCurrent();
  // The library's main-thread context over its store; the caches of the settings records
  // belong to the previous context and are dropped.
  void setMoc(std::unique_ptr<ObjectContext> moc);
  ObjectContext* moc() const { return moc_.get(); }
  const QUrl& fileURL() const { return fileURL_; }
  void setFileURL(const QUrl& url) { fileURL_ = url; }
  const std::shared_ptr<ExchangeRateService>& exchangeModule() const { return exchangeModule_; }
  void setExchangeModule(std::shared_ptr<ExchangeRateService> module) { exchangeModule_ = std::move(module); }

  // The shared settings record, fetched or made (and saved) once and kept; null, with a
  // warning, while there is no context.
  std::shared_ptr<SettingsSchema> settingsSynced();
  // This device's record, fetched or made once and kept; null, with a warning, without context.
  std::shared_ptr<LocalSchema> settingsLocal();

  // Once the first loading is done the library's currency (sCurrency, "USD" without settings
  // record or currency) becomes the process's default currency code.
  void finishLoading();
  // Saves and drops the context, clears the caches, stops being current and resets the
  // default currency code to "USD".
  void close();

  // "#lib <nr>.<uid>", the start of every log line of this library.
  QString logPrefix() const;
  const QString& uid() const { return uid_; }
  int64_t nr() const { return nr_; }

 private:
  VXLedraLibrary();

  QString uid_;  // six characters of a fresh uid; for log lines only
  int64_t nr_ = 0;
  QUrl fileURL_;
  std::unique_ptr<ObjectContext> moc_;
  std::shared_ptr<ExchangeRateService> exchangeModule_;
  std::shared_ptr<SettingsSchema> shared_;
  std::shared_ptr<LocalSchema> local_;
};

}  // namespace qd

#endif  // QUILLDESK_LIBRARY_VX_LEDRA_LIBRARY_H_
