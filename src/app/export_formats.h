// The file formats of `quilldesk export --format xlsx|pdf|datev`: the spreadsheet, the
// joined or stamped PDF and the DATEV package of the selected documents. Installed into
// the scripting commands by main(). Main thread.

#ifndef QUILLDESK_APP_EXPORT_FORMATS_H_
#define QUILLDESK_APP_EXPORT_FORMATS_H_

#include "export/export_columns.h"
#include "import/commands/scripting_commands.h"

#include <QLocale>
#include <QSizeF>
#include <QTextStream>

#include <optional>
#include "export/export_columns.h"

namespace qd {

void installExportFormats();

// The paper of exports when none is named: Letter where the locale measures in US units,
// else A4.
QSizeF defaultExportPaper(const QLocale& locale = QLocale());

// The run's columns: the saved configuration of --columns, else the library's, merged with
// the catalogue. Nothing (said on err) when the file cannot be read.
std::optional<ValueArray> runColumns(const ExportCommand& command, VXLedraLibrary& library, const ExportLibrary& facts,
                                     QTextStream& err);
// The paper of --paper, else the default; nothing (said on err) for an unknown name.
std::optional<QSizeF> runPaper(const ExportCommand& command, QTextStream& err);
// The columns of a run: the saved configuration in file (JSON), else the stored one,
// merged with the catalogue. Nothing (said on err) when the file cannot be read.
std::optional<ValueArray> commandColumns(const QString& file, const std::optional<Value>& stored,
                                         const ExportLibrary& facts, QTextStream& err);

}  // namespace qd

#endif  // QUILLDESK_APP_EXPORT_FORMATS_H_
