// Every test program run keeps its data, preferences and log files in a temporary folder,
// never in the real home of the person running the tests. Its preferences start with exchange
// rates off, so no test reaches the internet; the rate tests turn them on against a loopback
// server.

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

class IsolatedHome : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(home_->isValid());
    qputenv("XDG_DATA_HOME", home_->filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home_->filePath(QStringLiteral("cache")).toUtf8());
    const QString defaults = home_->filePath(QStringLiteral("defaults.ini"));
    QSettings(defaults, QSettings::IniFormat).setValue(QStringLiteral("ExchangeRateSource"), QStringLiteral("none"));
    qputenv("QUILLDESK_DEFAULTS_FILE", defaults.toUtf8());
  }

 private:
  std::unique_ptr<QTemporaryDir> home_;  // made in SetUp, once the application exists
};

[[maybe_unused]] ::testing::Environment* const kIsolatedHome =
    ::testing::AddGlobalTestEnvironment(new IsolatedHome);

}  // namespace
