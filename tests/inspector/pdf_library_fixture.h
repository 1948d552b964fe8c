// A library made current for the viewer tests, with documents whose file is a given PDF.

#ifndef QUILLDESK_TESTS_INSPECTOR_PDF_LIBRARY_FIXTURE_H_
#define QUILLDESK_TESTS_INSPECTOR_PDF_LIBRARY_FIXTURE_H_

#include "library/vx_ledra_library.h"
#include "model/document_schema.h"
#include "platform/store/object_context.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace qd::test {

class PdfLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ObjectContext& moc() const { return *library_->moc(); }
  // A saved booking whose file is the PDF.
  std::shared_ptr<DocumentSchema> document(const QByteArray& pdf);

  QTemporaryDir dir_;
  std::shared_ptr<VXLedraLibrary> library_;
};

}  // namespace qd::test

#endif  // QUILLDESK_TESTS_INSPECTOR_PDF_LIBRARY_FIXTURE_H_
