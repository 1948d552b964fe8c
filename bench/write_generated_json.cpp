// Writes the generated library's documents as one document JSON file, for the whole-program
// runs of large_library.sh: write_generated_json COUNT FILE.

#include "generated_documents.h"

#include "foundation/json.h"
#include "platform/kit/atomic_file.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  bool ok = false;
  const int count = arguments.size() == 3 ? arguments[1].toInt(&ok) : 0;
  if (!ok || count <= 0) {
    std::fprintf(stderr, "Usage: write_generated_json COUNT FILE\n");
    return 2;
  }
  if (!qd::writeFileAtomically(arguments[2], qd::stableJSONBytes(qd::Value(qd::bench::generatedDocumentObjects(count))))) {
    std::fprintf(stderr, "%s could not be written\n", qPrintable(arguments[2]));
    return 1;
  }
  return 0;
}
