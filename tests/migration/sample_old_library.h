// One small old library the migration tests share: two categories, two senders, three
// documents (one with a stored file and a file as received, one without any, one whose
// storage record names no type and no extension), two tags and a settings file with an
// export template of the older version.

#ifndef QUILLDESK_TESTS_MIGRATION_SAMPLE_OLD_LIBRARY_H_
#define QUILLDESK_TESTS_MIGRATION_SAMPLE_OLD_LIBRARY_H_

#include <QByteArray>
#include <QDateTime>

#include "old_library_fixture.h"

namespace qd::testing {

struct SampleOldLibrary {
  static inline const QString kCategoryUid = QStringLiteral("cat0000000000000000000000a");
  static inline const QString kSenderUid = QStringLiteral("snd0000000000000000000000a");
  static inline const QString kInvoiceUid = QStringLiteral("doc0000000000000000000000a");
  static inline const QString kNoteUid = QStringLiteral("doc0000000000000000000000b");
  static inline const QString kScanUid = QStringLiteral("doc0000000000000000000000c");
  static inline const QString kTagA = QStringLiteral("tag0000000000000000000000a");
  static inline const QString kTagB = QStringLiteral("tag0000000000000000000000b");

  explicit SampleOldLibrary(EntityNumbering numbering = EntityNumbering::alphabetical, bool keepLog = false);

  OldLibraryFixture fixture;
  QByteArray invoicePdf;   // the invoice's stored file
  QByteArray originalPdf;  // the invoice as received
  QByteArray scanBytes;    // the scan's stored file
  QByteArray settings;     // the old settings file
  QDateTime invoiceCreated;
  QDateTime invoiceDate;
};

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_MIGRATION_SAMPLE_OLD_LIBRARY_H_
