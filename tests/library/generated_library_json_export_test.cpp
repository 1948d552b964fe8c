// The bytes of `export --format json` for a generated library, pinned: every field of every
// kind of document the generator makes (credit and debit, paid, undated, busy, archived,
// deleted, with tags, contact and category or without, varied texts) and documents with
// stored files, so a faster writer cannot change what scripts reading the export get.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "library_generator.h"
#include "foundation/json.h"
#include "library_test_support.h"
#include "model/document_json.h"
#include "model/tokens/standard_tokens.h"
#include "platform/store/context_operations.h"

namespace qd::testing {
namespace {

const QString kExpected = QStringLiteral(QUILLDESK_TEST_DATA "/data/generated_library_export.json");

// The export, with the two things that differ from run to run (the package's folder and the
// id of the device that stored the files) replaced by fixed names.
QByteArray exportedJson(const TestPackage& package) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(QUILLDESK_PROGRAM), {"export", "--library", package.path(), "--format", "json"});
  EXPECT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  QString text = QString::fromUtf8(process.readAllStandardOutput());
  text.replace(QUrl::fromLocalFile(package.path()).toString(QUrl::FullyEncoded), QStringLiteral("file:///PACKAGE/"));
  text.replace(package.path(), QStringLiteral("/PACKAGE/"));
  const QRegularExpressionMatch client = QRegularExpression(QStringLiteral("asset:///([a-z0-9]+)/")).match(text);
  if (client.hasMatch()) text.replace(client.captured(1), QStringLiteral("CLIENT"));
  return text.toUtf8();
}

TEST(GeneratedLibraryJsonExportTest, HasThePinnedBytes) {
  TestPackage package;
  {
    std::shared_ptr<VXLedraLibrary> library = openLibrary(package);
    ObjectContext& moc = *library->moc();
    // The default file-name template, so each document's exportFileName is rendered from it.
    library->settingsSynced()->setValue(QStringLiteral("sTemplateExport"),
                                        Value(defaultTemplateText(QStringLiteral("sTemplateExport"))));
    const GeneratedLibrary made = generateLibrary(moc, {.seed = 54, .documents = 40, .varied = true});
    for (int i = 0; i < 3; ++i) {
      auto document = std::dynamic_pointer_cast<DocumentSchema>(moc.existingObject(made.documents[i * 7]));
      ASSERT_TRUE(document);
      document->qyAssetSetWithData(QByteArray("%PDF-1.4 stored file ") + QByteArray::number(i),
                                   QStringLiteral("Scan %1.pdf").arg(i), QStringLiteral("application/pdf"));
      if (i == 1)
        document->qyAssetOriginalSetWithData("\xFF\xD8\xFF photo", QStringLiteral("photo.jpg"),
                                             QStringLiteral("image/jpeg"));
    }
    ASSERT_TRUE(qySaveAndHandleError(moc));
    // The text written directly is the object's text, for every kind of document made.
    for (const ObjectId id : made.documents) {
      auto document = std::dynamic_pointer_cast<DocumentSchema>(moc.existingObject(id));
      ASSERT_TRUE(document);
      QByteArray direct;
      appendDocumentJSON(direct, *document);
      EXPECT_EQ(direct, stableJSONBytes(document->toJSONObject())) << document->uid().toStdString();
    }
    library->close();
  }
  const QByteArray actual = exportedJson(package);
  QFile expected(kExpected);
  const QByteArray pinned = expected.open(QIODevice::ReadOnly) ? expected.readAll() : QByteArray();
  EXPECT_GT(actual.count("\"id\""), 40) << "documents, their tags, contacts and categories";
  if (actual != pinned) {
    QFile written(QDir::temp().filePath(QStringLiteral("generated_library_export.actual.json")));
    if (written.open(QIODevice::WriteOnly)) written.write(actual);
    FAIL() << "the export differs from " << kExpected.toStdString() << "; written to "
           << written.fileName().toStdString();
  }
}

}  // namespace
}  // namespace qd::testing
