// Joins, moves and looks into the pages of PDFs with the page manager, to try its
// composite edits and the embedded-image reader on any file.
//
//   pdf_pages join BASE OTHER --at N [--sidecar] [--undo] -o OUT
//   pdf_pages move IN --pages 0,1 --to 3 [--undo] -o OUT
//   pdf_pages images IN --page N [--out DIR]
//
// Positions of join and move are the manager's (from 0, -1 for the end); --undo undoes the
// edit before writing. Both print the page count and "changes: N", the content-changed
// notifications the edit posted. images takes pages from 1 and prints a line per image
// (name, object number, kind, width, height) and "error NAME CASE" per refused image;
// --out writes NAME.pgm or NAME.ppm for decoded images and the stored bytes of the others.

#include <qpdf/QPDFObjectHandle.hh>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "pdf/embedded_image.h"
#include "pdf/smart_pdf_document_manager.h"
#include "platform/kit/notification_center.h"
#include "platform/store/undo_manager.h"

namespace {

int failWith(const QString& message) {
  std::fprintf(stderr, "%s\n", qPrintable(message));
  return 1;
}

std::unique_ptr<qd::SmartPDFDocument> open(const QString& path) {
  qd::PdfError error;
  std::unique_ptr<qd::SmartPDFDocument> document = qd::SmartPDFDocument::fromFile(path, &error);
  if (!document) std::fprintf(stderr, "Cannot open %s: %s\n", qPrintable(path), qPrintable(error.message));
  return document;
}

// Runs the edit on a manager of the file and writes the result.
int edit(const QString& in, const QCommandLineParser& parser,
         const std::function<void(qd::SmartPDFDocumentManagerGeneric&)>& change) {
  if (!parser.isSet("o")) return failWith("-o OUT is missing");
  qd::SmartPDFDocumentManagerGeneric manager;
  if (!manager.load(in)) return failWith("Cannot open " + in);
  manager.undoManager = std::make_shared<qd::UndoManager>();
  int changes = 0;
  auto observer = qd::NotificationCenter::defaultCenter().addObserver(
      qd::SmartPDFDocumentManagerGeneric::kContentChanged, manager.pdfDoc().get(),
      [&](const qd::Notification&) { ++changes; });
  change(manager);
  if (parser.isSet("undo")) manager.undoManager->undo();
  qd::NotificationCenter::defaultCenter().removeObserver(observer);
  std::optional<QByteArray> bytes = manager.dataRepresentation();
  QFile out(parser.value("o"));
  if (!bytes || !out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size())
    return failWith("Cannot write " + parser.value("o"));
  std::printf("pages: %d\nchanges: %d\n", manager.pdfDoc()->pageCount(), changes);
  return 0;
}

std::optional<int64_t> number(const QString& text) {
  bool ok = false;
  int64_t value = text.toLongLong(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

bool writeImage(const QString& folder, const QString& name, const qd::EmbeddedImage& image) {
  if (image.kind == qd::EmbeddedImage::Kind::jpg) {
    QFile file(QDir(folder).filePath(name + ".jpg"));
    return file.open(QIODevice::WriteOnly) && file.write(image.encoded) == image.encoded.size();
  }
  const QImage& bitmap = image.decoded.image;
  bool gray = bitmap.format() == QImage::Format_Grayscale8;
  QFile file(QDir(folder).filePath(name + (gray ? ".pgm" : ".ppm")));
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray header = QStringLiteral("%1\n%2 %3\n255\n").arg(gray ? "P5" : "P6").arg(bitmap.width()).arg(bitmap.height()).toLatin1();
  file.write(header);
  qsizetype rowBytes = static_cast<qsizetype>(bitmap.width()) * (gray ? 1 : 3);
  for (int y = 0; y < bitmap.height(); ++y) file.write(reinterpret_cast<const char*>(bitmap.constScanLine(y)), rowBytes);
  return file.error() == QFile::NoError;
}

// The object number of each image, by its resource name.
std::map<QString, int> objectNumbers(const qd::PdfPage& page) {
  std::map<QString, int> numbers;
  page.visitObject([&](QPDFObjectHandle& object) {
    QPDFObjectHandle xobjects = object.getKey("/Resources").getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (const std::string& key : xobjects.getKeys())
      numbers[QString::fromStdString(key).mid(1)] = xobjects.getKey(key).getObjectID();
  });
  return numbers;
}

int images(const QString& in, const QCommandLineParser& parser) {
  std::unique_ptr<qd::SmartPDFDocument> document = open(in);
  if (!document) return 1;
  std::optional<int64_t> pageNumber = number(parser.value("page"));
  if (!pageNumber || *pageNumber < 1 || *pageNumber > document->pageCount())
    return failWith(QStringLiteral("--page must be between 1 and %1").arg(document->pageCount()));
  qd::PdfPage page = document->page(static_cast<int>(*pageNumber - 1))->pdfPage();
  std::map<QString, int> objects = objectNumbers(page);
  QString folder = parser.value("out");
  if (!folder.isEmpty() && !QDir().mkpath(folder)) return failWith("Cannot create " + folder);
  bool written = true;
  std::optional<qd::PDFReadError> error = qd::extractImages(
      page,
      [&](const qd::EmbeddedImage& image, const QString& name) {
        bool raw = image.kind == qd::EmbeddedImage::Kind::raw;
        QSize size = raw ? image.decoded.image.size() : QImage::fromData(image.encoded).size();
        std::printf("%s %d %s %d %d\n", qPrintable(name), objects[name], raw ? "raw" : "jpg", size.width(),
                    size.height());
        if (!folder.isEmpty()) written = writeImage(folder, name, image) && written;
      },
      [&](const QString& name, const qd::EmbeddedImageFailure& failure) {
        std::printf("error %s %s\n", qPrintable(name), qPrintable(qd::describe(failure)));
      });
  if (error) return failWith("Cannot read the images: " + error->description());
  return written ? 0 : failWith("Cannot write the images into " + folder);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // images become pages through the GUI's image classes
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"at", "Insertion position (join).", "N"});
  parser.addOption({"sidecar", "Mark OTHER as a sidecar document (join)."});
  parser.addOption({"pages", "Positions to move, separated by commas (move).", "LIST"});
  parser.addOption({"to", "Destination position (move).", "N"});
  parser.addOption({"undo", "Undo the edit before writing."});
  parser.addOption({"o", "Output PDF.", "OUT"});
  parser.addOption({"page", "Page number from 1 (images).", "N"});
  parser.addOption({"out", "Folder for the images (images).", "DIR"});
  parser.addPositionalArgument("command", "join, move or images.");
  parser.process(app);
  QStringList arguments = parser.positionalArguments();
  QString command = arguments.value(0);

  if (command == "join" && arguments.size() == 3) {
    std::optional<int64_t> at = number(parser.value("at"));
    if (!at) return failWith("--at N is missing");
    std::unique_ptr<qd::SmartPDFDocument> other = open(arguments[2]);
    if (!other) return 1;
    if (parser.isSet("sidecar")) other->userInfo()["sidecar"] = qd::Value(true);
    return edit(arguments[1], parser, [&](qd::SmartPDFDocumentManagerGeneric& manager) {
      manager.insert(*other, *at);
    });
  }
  if (command == "move" && arguments.size() == 2) {
    std::optional<int64_t> to = number(parser.value("to"));
    std::vector<int64_t> positions;
    for (const QString& item : parser.value("pages").split(',', Qt::SkipEmptyParts)) {
      std::optional<int64_t> position = number(item.trimmed());
      if (!position) return failWith("--pages takes numbers separated by commas");
      positions.push_back(*position);
    }
    if (!to) return failWith("--to N is missing");
    return edit(arguments[1], parser, [&](qd::SmartPDFDocumentManagerGeneric& manager) {
      manager.movePages(positions, *to);
    });
  }
  if (command == "images" && arguments.size() == 2) return images(arguments[1], parser);
  parser.showHelp(2);
}
