/*
 * Runs the import command once as a separate process, feeds it HTML through standard input, and
 * then searches the library package on disk for the one PDF that came of it and reads its text.
 */
#include "pdf_inspection.h"
#include "test_files.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(CommandLineImport, HtmlFromStandardInputBecomesADocument) {
  QTemporaryDir dir;
  const QString package = dir.filePath(QStringLiteral("L.quilldesk"));
  QProcess program;
  program.start(QStringLiteral(QUILLDESK_PROGRAM),
                {QStringLiteral("import"), QStringLiteral("--library"), package, QStringLiteral("--type"),
                 QStringLiteral("html"), QStringLiteral("-")});
  ASSERT_TRUE(program.waitForStarted());
  program.write("<p>Quittung Nr. 991</p>\n");
  // Marks the end of the input; a program that reads to the end would otherwise wait on.
  program.closeWriteChannel();
  ASSERT_TRUE(program.waitForFinished(120000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  EXPECT_EQ(program.readAllStandardOutput(), QByteArray("1 document imported\n"));

  // The stored file, found in the package as another device would find it.
  QStringList texts;
  QDirIterator files(package + QStringLiteral("/assets"), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QByteArray bytes = testing::readBytes(files.next());
    // Goes by the first bytes and not by the name, so other kinds of stored files are passed over.
    if (bytes.startsWith("%PDF")) texts.append(test::pdfText(bytes));
  }
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts.front().contains(QStringLiteral("Quittung Nr. 991"))) << texts.front().toStdString();
}

}  // namespace
}  // namespace qd
