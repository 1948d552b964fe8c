// A library and one new document of it for rendering templates, in the en_US locale and with
// the euro as the library currency.

#ifndef QUILLDESK_TESTS_MODEL_TOKEN_TEMPLATE_FIXTURE_H_
#define QUILLDESK_TESTS_MODEL_TOKEN_TEMPLATE_FIXTURE_H_

#include <QLocale>

#include "model/currency.h"
#include "model/record_lookup.h"
#include "model/tokens/standard_tokens.h"
#include "model_fixture.h"

namespace qd {

class TokenTemplateTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    setDefaultCurrencyCode(QStringLiteral("EUR"));
    document_ = DocumentSchema::qyMakeDocumentSchemaWithMOC(moc());
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    resetDefaultCurrencyCode();
    ModelTest::TearDown();
  }
  static TemplateElement token(const char* title, const char* option = nullptr) {
    return makeStandardToken(QString::fromLatin1(title),
                             option ? std::optional(QString::fromLatin1(option)) : std::nullopt);
  }
  void setCategory(const QString& title) {
    document_->setValue("category", Value(insertRecord<CategorySchema>(std::nullopt, title, moc())->uid()));
  }

  std::shared_ptr<DocumentSchema> document_;
};

}  // namespace qd

#endif  // QUILLDESK_TESTS_MODEL_TOKEN_TEMPLATE_FIXTURE_H_
