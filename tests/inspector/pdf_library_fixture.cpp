/*
 * Creates a library package in a temporary folder, opens it and makes it the current library, then
 * hands out saved records that carry a given PDF. Records go into that library's object context,
 * so they can only be made after the set-up. Viewer defaults, library source and default currency
 * are process-wide state, which the tear-down puts back for the next test.
 */
#include "pdf_library_fixture.h"

#include "inspector/pdfview/vx_pdf_view.h"
#include "library/new_library/create_library.h"
#include "platform/kit/user_defaults.h"
#include "model/currency.h"
#include "model/schema_classes.h"
#include "model/settings_schema.h"
#include "uikit/current_library.h"

namespace qd::test {

void PdfLibraryTest::SetUp() {
  // Every test starts from the viewer's default mode and scaling.
  UserDefaults::standard().remove(VXPDFView::kDisplayModeKey);
  UserDefaults::standard().remove(VXPDFView::kAutoScalesKey);
  const QUrl url = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Viewer.quilldesk")));
  ASSERT_EQ(createLibraryPackage(url, QStringLiteral("EUR"), {{QStringLiteral("7"), {7}}, {QStringLiteral("19"), {19}}}),
            std::nullopt);
  library_ = VXLedraLibrary::create();
  ASSERT_EQ(library_->read(url), std::nullopt);
  // The lambda holds its own reference, so the source keeps the library alive until the tear-down
  // replaces it.
  setCurrentLibrarySource([library = library_] { return library; });
  setDefaultCurrencyCode(QStringLiteral("EUR"));
  // The package's settings arrive with the first sync run, which tests do not start.
  library_->settingsSynced()->setQyTaxRates({{QStringLiteral("7"), {7}}, {QStringLiteral("19"), {19}}});
  moc().save();
}

void PdfLibraryTest::TearDown() {
  UserDefaults::standard().remove(VXPDFView::kDisplayModeKey);
  UserDefaults::standard().remove(VXPDFView::kAutoScalesKey);
  setCurrentLibrarySource(nullptr);
  // GoogleTest runs the tear-down even after a failed set-up, when library_ may still be null.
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
