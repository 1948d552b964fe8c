// `quilldesk report [--library PKG] [the export filters] --out FILE.pdf [--title T]
//  [--sum|--no-sum] [--sign|--no-sign] [--landscape|--portrait] [--attach none|stored|stamped]
//  [--columns FILE] [--paper NAME]`: the PDF report of the selected documents, laid out and
// saved by the print kit as the report window does. What the options leave open comes from
// the library's stored report settings; the command stores none. Main thread.

#ifndef QUILLDESK_APP_REPORT_COMMAND_H_
#define QUILLDESK_APP_REPORT_COMMAND_H_

#include <QStringList>

#include <optional>

namespace qd {

// Nothing when the arguments (without the program name) are no report command.
std::optional<int> runReportCommandLine(const QStringList& arguments);

}  // namespace qd

#endif  // QUILLDESK_APP_REPORT_COMMAND_H_
