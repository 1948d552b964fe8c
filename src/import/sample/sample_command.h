// The command that writes a sample library and makes its PDFs:
//   quilldesk --generate-sample PKG [--count N] [--seed S] [--lang de|en] [--reference-date YYYY-MM-DD]
// It writes the package, opens it without window until every PDF is made, closes it and
// prints "N documents, M PDFs". Main thread.

#ifndef QUILLDESK_IMPORT_SAMPLE_SAMPLE_COMMAND_H_
#define QUILLDESK_IMPORT_SAMPLE_SAMPLE_COMMAND_H_

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QTextStream>
#include <vector>

namespace qd {

// The command's options, for the program's parser.
std::vector<QCommandLineOption> sampleCommandOptions();
// Whether the parsed arguments ask for the command.
bool wantsSampleLibrary(const QCommandLineParser& parser);
// Runs it; the exit code.
int runSampleCommand(const QCommandLineParser& parser, QTextStream& out, QTextStream& err);

}  // namespace qd

#endif  // QUILLDESK_IMPORT_SAMPLE_SAMPLE_COMMAND_H_
