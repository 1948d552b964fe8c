// The file formats of `quilldesk export --format xlsx|pdf|datev`: the spreadsheet, the
// joined or stamped PDF and the DATEV package of the selected documents. Installed into
// the scripting commands by main(). Main thread.

#ifndef QUILLDESK_APP_EXPORT_FORMATS_H_
#define QUILLDESK_APP_EXPORT_FORMATS_H_

#include <QLocale>
#include <QSizeF>
#include <QTextStream>

#include "export/export_columns.h"

namespace qd {

void installExportFormats();

// The paper of exports when none is named: Letter where the locale measures in US units,
// else A4.
QSizeF defaultExportPaper(const QLocale& locale = QLocale());

// The columns of a run: the saved configuration in file (JSON), else the stored one,
// merged with the catalogue. Nothing (said on err) when the file cannot be read.
std::optional<ValueArray> commandColumns(const QString& file, const std::optional<Value>& stored,
                                         const ExportLibrary& facts, QTextStream& err);

}  // namespace qd

#endif  // QUILLDESK_APP_EXPORT_FORMATS_H_
