/*
 * Writes a spreadsheet through libxlsxwriter into a temporary file beside the target, and renames
 * it to the target in close() only if nothing failed. The first error is kept and later ones are
 * ignored; calls that find no workbook or sheet to work on do nothing, so a caller can write
 * everything and look at the result of close(). Writing goes to the sheet added last, at a row
 * position that writeRow moves on and writeFormula leaves alone.
 */
#include "platform/xls/workbook.h"

#include "platform/kit/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include <cstdio>
#include <deque>
#include <optional>

namespace qd {

namespace {

const QString kForbiddenSheetCharacters = QStringLiteral("[]:*?/\\");

// Cuts to a number of code points without splitting a surrogate pair.
QString leftCodePoints(const QString& text, int count) {
  int end = 0;
  for (int points = 0; end < text.size() && points < count; ++points)
    end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
  return text.left(end);
}

int codePointCount(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

void logWarning(const QString& message) {
  LumoLog::shared().logLevel(kLogWarning, __FILE__, __func__, __LINE__, std::nullopt, message);
}

}  // namespace

// Makes a name fit for a sheet tab: forbidden characters become underscores, and blanks and
// apostrophes go from both ends, so " 'Q1/Q2' " gives "Q1_Q2". A name with nothing left becomes
// "Sheet".
QString sanitizedSheetName(const QString& requested) {
  QString name = requested;
  for (QChar& c : name)
    if (kForbiddenSheetCharacters.contains(c)) c = QLatin1Char('_');
  auto trim = [](QString text) {
    text = text.trimmed();
    while (text.startsWith(QLatin1Char('\''))) text = text.mid(1).trimmed();
    while (text.endsWith(QLatin1Char('\''))) text.chop(1), text = text.trimmed();
    return text;
  };
  // Trimmed before the cut so that outer blanks use up none of the length, and again after it
  // because the cut can leave a blank or an apostrophe at the new end.
  name = trim(leftCodePoints(trim(name), kXlsMaxSheetNameLength));
  return name.isEmpty() ? QStringLiteral("Sheet") : name;
}

struct Workbook::Format {
  lxw_format* format = nullptr;
};

struct Workbook::Members {
  QString path;
  QString temporaryPath;
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  int row = 0;
  QStringList sheetNames;
  // A deque, because callers hold pointers to its elements and appending to it does not move them.
  // They are valid as long as the Workbook lives.
  std::deque<Format> formats;
  QString error;
  bool closed = false;

  void fail(const QString& message) {
    if (error.isEmpty()) error = message;
  }
  void check(lxw_error result, const char* what) {
    if (result != LXW_NO_ERROR)
      fail(QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(result))));
  }
  // Excel reserves "History" for itself and calls a workbook with such a sheet damaged.
  bool nameTaken(const QString& name) const {
    return sheetNames.contains(name, Qt::CaseInsensitive) || name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0;
  }
};

Workbook::Workbook(const QString& path) : m_(std::make_unique<Members>()) {
  const QFileInfo target(path);
  m_->path = target.absoluteFilePath();
  // The same directory keeps the final rename within one file system. "report.xlsx" gets a name
  // like ".report.xlsx.0012ab34.part"; the random part keeps two writers of one target apart.
  m_->temporaryPath = target.absoluteDir().filePath(
      QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
  m_->workbook = workbook_new(QFile::encodeName(m_->temporaryPath).constData());
  if (!m_->workbook) m_->fail(QStringLiteral("The workbook could not be made"));
}

Workbook::~Workbook() {
  if (m_->closed) return;
  // An unclosed workbook is dropped without writing anything.
  if (m_->workbook) lxw_workbook_free(m_->workbook);
  QFile::remove(m_->temporaryPath);
}

Workbook::Format* Workbook::makeFormat(bool bold, const QString& numberFormat) {
  // The entry is made before anything can fail, so the caller gets a non-null pointer in each
  // case; one without a library format writes unformatted cells.
  Format& format = m_->formats.emplace_back();
  if (!m_->workbook) return &format;
  format.format = workbook_add_format(m_->workbook);
  if (!format.format) {
    m_->fail(QStringLiteral("A cell format could not be made"));
    return &format;
  }
  if (bold) format_set_bold(format.format);
  if (!numberFormat.isEmpty()) format_set_num_format(format.format, numberFormat.toUtf8().constData());
  return &format;
}

QString Workbook::addSheet(const QString& requestedName) {
  const QString base = sanitizedSheetName(requestedName);
  QString name = base;
  // The base is shortened and the number kept whole: a second "Data" becomes "Data (2)", whose
  // suffix takes 4 code points of the allowed length.
  for (int number = 2; m_->nameTaken(name); ++number) {
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    name = leftCodePoints(base, kXlsMaxSheetNameLength - codePointCount(suffix)).trimmed() + suffix;
  }
  m_->row = 0;
  m_->sheet = nullptr;
  if (!m_->workbook) return name;
  m_->sheet = workbook_add_worksheet(m_->workbook, name.toUtf8().constData());
  if (!m_->sheet) m_->fail(QStringLiteral("The sheet \"%1\" could not be added").arg(name));
  // Recorded even if the sheet could not be added, so that writeRow does not then make a default
  // sheet in its place.
  m_->sheetNames.append(name);
  return name;
}

void Workbook::writeRow(const std::vector<XlsCell>& cells, Format* format) {
  if (!m_->sheet && m_->sheetNames.isEmpty()) addSheet(QStringLiteral("Sheet1"));
  if (!m_->sheet) return;
  lxw_format* cellFormat = format ? format->format : nullptr;
  for (size_t column = 0; column < cells.size(); ++column) {
    const auto col = static_cast<lxw_col_t>(column);
    if (const auto* text = std::get_if<QString>(&cells[column])) {
      QString value = *text;
      if (value.size() > kXlsMaxTextLength) {
        logWarning(QStringLiteral("Cell text of %1 characters cut to %2 in row %3, column %4")
                       .arg(value.size())
                       .arg(kXlsMaxTextLength)
                       .arg(m_->row + 1)
                       .arg(column + 1));
        value = value.left(kXlsMaxTextLength);
        // The limit counts UTF-16 units, so the cut can fall inside a surrogate pair; the half
        // left over is dropped.
        if (value.back().isHighSurrogate()) value.chop(1);
      }
      m_->check(worksheet_write_string(m_->sheet, m_->row, col, value.toUtf8().constData(), cellFormat),
                "worksheet_write_string");
    } else if (const auto* number = std::get_if<double>(&cells[column])) {
      m_->check(worksheet_write_number(m_->sheet, m_->row, col, *number, cellFormat), "worksheet_write_number");
    }
  }
  // Moves on for an empty list too, which leaves a blank row. Cells holding neither text nor a
  // number are skipped but keep their column.
  ++m_->row;
}

// Writes into the row that the next writeRow fills, so it goes before that call, whose cell in
// this column should be empty. The given result is stored with the formula for readers that do not
// recalculate.
void Workbook::writeFormula(int column, const QString& formula, double result, Format* format) {
  if (!m_->sheet) return;
  m_->check(worksheet_write_formula_num(m_->sheet, m_->row, static_cast<lxw_col_t>(column),
                                        formula.toUtf8().constData(), format ? format->format : nullptr, result),
            "worksheet_write_formula_num");
}

void Workbook::setColumnWidth(int column, double width) {
  if (!m_->sheet) return;
  const auto col = static_cast<lxw_col_t>(column);
  m_->check(worksheet_set_column(m_->sheet, col, col, width, nullptr), "worksheet_set_column");
}

int Workbook::row() const { return m_->row; }

QStringList Workbook::sheetNames() const { return m_->sheetNames; }

// Calling it again only repeats the first outcome.
bool Workbook::close() {
  if (m_->closed) return m_->error.isEmpty();
  if (m_->workbook) {
    m_->check(workbook_close(m_->workbook), "workbook_close");
    // workbook_close frees the workbook even when it fails, so the pointer must not be used or
    // freed again.
    m_->workbook = nullptr;
  }
  m_->closed = true;
  if (m_->error.isEmpty() &&
      std::rename(QFile::encodeName(m_->temporaryPath).constData(), QFile::encodeName(m_->path).constData()) != 0)
    m_->fail(QStringLiteral("The workbook could not be moved to %1").arg(m_->path));
  if (!m_->error.isEmpty()) QFile::remove(m_->temporaryPath);
  return m_->error.isEmpty();
}

QString Workbook::errorString() const { return m_->error; }

}  // namespace qd
