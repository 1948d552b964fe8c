#include "pdf_library_fixture.h"

#include "library/new_library/create_library.h"
#include "model/currency.h"
#include "model/schema_classes.h"
#include "uikit/current_library.h"

namespace qd::test {

void PdfLibraryTest::SetUp() {
  const QUrl url = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Viewer.quilldesk")));
  ASSERT_EQ(createLibraryPackage(url, QStringLiteral("EUR"), {{QStringLiteral("7"), {7}}, {QStringLiteral("19"), {19}}}),
            std::nullopt);
  library_ = VXLedraLibrary::create();
  ASSERT_EQ(library_->read(url), std::nullopt);
  setCurrentLibrarySource([library = library_] { return library; });
  setDefaultCurrencyCode(QStringLiteral("EUR"));
}

void PdfLibraryTest::TearDown() {
  setCurrentLibrarySource(nullptr);
  if (library_) library_->close();
  resetDefaultCurrencyCode();
}

std::shared_ptr<DocumentSchema> PdfLibraryTest::document(const QByteArray& pdf) {
  auto record = std::dynamic_pointer_cast<DocumentSchema>(moc().insertNewObject(QStringLiteral("DocumentSchema")));
  record->setValue(QStringLiteral("doctype"), Value());
  record->qyAssetSetWithData(pdf, QStringLiteral("unnamed"), QStringLiteral("application/pdf"));
  moc().save();
  return record;
}

}  // namespace qd::test
