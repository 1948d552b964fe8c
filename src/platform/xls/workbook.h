// Workbook: an XLSX file written through libxlsxwriter, sheet by sheet and row by row.
//
// libxlsxwriter refuses some sheet names (over 31 characters, any of []:*?/\, an apostrophe
// at either end, a name already used in any case) by returning no sheet, after which every
// write of that sheet would be lost; addSheet therefore makes any requested name acceptable
// and unique. Texts over the format's 32,767 characters are cut (and logged), not dropped.
//
// The file is written under a temporary name beside the target and renamed over it by a
// successful close(); a workbook that fails anywhere, or is destroyed unclosed, leaves no
// file. The first failure is kept and makes close() fail. Not thread-safe.

#ifndef QUILLDESK_PLATFORM_XLS_WORKBOOK_H_
#define QUILLDESK_PLATFORM_XLS_WORKBOOK_H_

#include <QString>
#include <QStringList>

#include <memory>
#include <variant>
#include <vector>

namespace qd {

// Nothing (an empty cell), a text or a number.
using XlsCell = std::variant<std::monostate, QString, double>;

// The most characters a sheet name and a cell text may have.
inline constexpr int kXlsMaxSheetNameLength = 31;
inline constexpr int kXlsMaxTextLength = 32767;

// A name libxlsxwriter accepts: forbidden characters become "_", apostrophes at the ends
// and blanks around it go, it is cut to 31 characters, and an empty result is "Sheet".
QString sanitizedSheetName(const QString& requested);

class Workbook {
 public:
  // The cell formats a sheet uses; owned by the workbook.
  struct Format;

  explicit Workbook(const QString& path);
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  // Removes the temporary file unless close() succeeded.
  ~Workbook();

  // A new bold format, with the number format when one is given ("#,##0.00").
  Format* makeFormat(bool bold, const QString& numberFormat = QString());

  // Adds a sheet and makes it the one written to, from row 0. The name is sanitised and,
  // when a sheet already has it (in any case), numbered: "Food", "Food (2)". Answers the
  // name the sheet got. "History", which Excel reserves, becomes "History (2)".
  QString addSheet(const QString& requestedName);
  // Writes the cells of the current row from column 0 on and moves to the next row. The
  // first sheet ("Sheet1") is added when none was.
  void writeRow(const std::vector<XlsCell>& cells, Format* format = nullptr);
  // A formula with its cached result, so readers that do not calculate see the value.
  void writeFormula(int column, const QString& formula, double result, Format* format);
  void setColumnWidth(int column, double width);
  // The index of the current row.
  int row() const;
  QStringList sheetNames() const;

  // Writes the file and renames it into place; false (with errorString) after any failure.
  bool close();
  QString errorString() const;

 private:
  struct Members;
  std::unique_ptr<Members> m_;
};

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_XLS_WORKBOOK_H_
