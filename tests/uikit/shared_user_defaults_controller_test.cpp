/*
 * Checks the binding between form controls and the user defaults, in both directions. Each control
 * names its defaults key in a dynamic property; bind() walks the form, shows the current values
 * and from then on stores changes and follows values set elsewhere. The fixture points the shared
 * defaults at a file in a temporary folder, so a test starts without stored values but with two
 * registered ones. The last test covers the logged dump of the defaults.
 */
#include "uikit/shared_user_defaults_controller.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/kit/user_defaults.h"
#include "uikit_test_support.h"

namespace qd {
namespace {

class SharedUserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandardFile(dir_.filePath(QStringLiteral("defaults.ini")));
    defaults().registerDefaults({{QStringLiteral("SaveAsPDFA"), true}, {QStringLiteral("OCREngine"), 2}});
  }
  static UserDefaults& defaults() { return UserDefaults::standard(); }

  // The control belongs to form_ and is found there by bind(), so it must be created before that
  // call.
  template <typename W>
  W* control(const char* key) {
    auto* widget = new W(&form_);
    widget->setProperty(kDefaultsKeyProperty, QString::fromLatin1(key));
    return widget;
  }

  QTemporaryDir dir_;
  QWidget form_;
};

TEST_F(SharedUserDefaultsTest, ControlsShowStoredOrRegisteredValuesAndStoreTheUsersChanges) {
  defaults().setValue(QStringLiteral("languages"), QStringLiteral("deu+eng"));
  auto* pdfA = control<QCheckBox>("SaveAsPDFA");
  auto* engine = control<QComboBox>("OCREngine");
  // Items are added before binding because a combo box can't select index 2 while it has no rows.
  engine->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  auto* squeeze = control<QSpinBox>("SqueezeMode");
  auto* languages = control<QLineEdit>("languages");
  new QLineEdit(&form_);  // no key: not bound

  AppSharedUserDefaultsController controller;
  // Four controls carry a key. The fifth, a line edit without one, is not counted.
  EXPECT_EQ(controller.bind(&form_), 4);
  EXPECT_TRUE(pdfA->isChecked());
  EXPECT_EQ(engine->currentIndex(), 2);
  EXPECT_EQ(languages->text(), QStringLiteral("deu+eng"));

  pdfA->setChecked(false);
  engine->setCurrentIndex(0);
  squeeze->setValue(3);
  languages->setText(QStringLiteral("eng"));
  // setText() does not emit this signal, which a real user's editing ends with, so the test sends
  // it.
  Q_EMIT languages->editingFinished();
  EXPECT_EQ(defaults().value(QStringLiteral("SaveAsPDFA")), Value(false));
  EXPECT_EQ(defaults().value(QStringLiteral("OCREngine")), Value(int64_t(0)));
  EXPECT_EQ(defaults().value(QStringLiteral("SqueezeMode")), Value(int64_t(3)));
  EXPECT_EQ(defaults().value(QStringLiteral("languages")), Value(QStringLiteral("eng")));
}

TEST_F(SharedUserDefaultsTest, AValueStoredElsewhereShowsInTheControl) {
  auto* engine = control<QComboBox>("OCREngine");
  // With item data present, the data is stored and matched instead of the row number: "tesseract"
  // selects row 1, and choosing row 0 stores "vision". The items without data in the test above
  // store their index.
  engine->addItem(QStringLiteral("Vision"), QStringLiteral("vision"));
  engine->addItem(QStringLiteral("Tesseract"), QStringLiteral("tesseract"));
  AppSharedUserDefaultsController controller;
  controller.bind(&form_);
  defaults().setValue(QStringLiteral("OCREngine"), QStringLiteral("tesseract"));
  EXPECT_EQ(engine->currentIndex(), 1);
  engine->setCurrentIndex(0);
  EXPECT_EQ(defaults().value(QStringLiteral("OCREngine")), Value(QStringLiteral("vision")));
}

TEST_F(SharedUserDefaultsTest, DumpLogsEveryKeyInOrderWithNilForTheUnset) {
  defaults().setValue(QStringLiteral("languages"), QStringLiteral("deu"));
  testing::LogCapture info(kLogInfo);
  dumpUserDefaults(defaults());
  // Asserted because the checks below index up to entry 10. A registered value such as OCREngine's
  // 2 is printed like a stored one; "nil" appears for a key with neither.
  ASSERT_EQ(info.messages().size(), 11);
  EXPECT_EQ(info.messages()[4], QStringLiteral("  languages = deu"));
  EXPECT_EQ(info.messages()[5], QStringLiteral("  OCREngine = 2"));
  EXPECT_EQ(info.messages()[8], QStringLiteral("  LimitPageSize = nil"));
  EXPECT_TRUE(info.messages()[10].startsWith(QStringLiteral("  SaveAsPDFLinearized = ")));
}

}  // namespace
}  // namespace qd
