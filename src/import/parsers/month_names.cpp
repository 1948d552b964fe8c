#include "import/parsers/month_names.h"

#include <QStringList>
#include <algorithm>

namespace qd {

namespace {

// Groups in month order, names within a group separated by ",". "märz" is written with a
// combining diaeresis (a + U+0308), as text from some PDF producers and OCR has it; the
// precomposed "märz" that keyboards produce is known as well. The October group holds
// "0kt", OCR's reading of "Okt".
const char16_t kMonthNames[] =
    u"jan,jän,januar,jänner,janner,january,janvier,janv,enero,gennaio,genn,januari;"
    u"feb,februar,february,février,févr,fév,febrero,febbraio,febbr;"
    u"mrz,ma\u0308rz,märz,marz,march,mars,marzo,mar,mär;"
    u"apr,avr,april,avril,abril,abr,aprile;"
    u"mai,may,mayo,maggio,magg;"
    u"jun,juni,juno,june,juin,junio,giugno;"
    u"jul,juli,july,julei,juillet,julio,luglio;"
    u"aug,august,août,agosto;"
    u"sep,sept,september,septembre,septiembre,settembre,sett;"
    u"0kt,okt,oct,oktober,october,octobre,octubre,ottobre,ott;"
    u"nov,november,novembre,noviembre;"
    u"dez,dec,dezember,december,décembre,déc,diciembre,dicembre,dic";

QHash<QString, int> buildMonthTable() {
  QHash<QString, int> table;
  const QStringList groups = QString::fromUtf16(kMonthNames).split(QLatin1Char(';'));
  for (qsizetype month = 0; month < groups.size(); ++month) {
    for (const QString& name : groups[month].split(QLatin1Char(',')))
      table.insert(name.toLower(), int(month) + 1);
  }
  return table;
}

// Escapes what the expression syntax would read as an operator; names are mostly letters.
QString escapedForLiteralMatch(const QString& name) {
  QString escaped;
  for (const QChar c : name) {
    if (c.isLetterOrNumber() || c.isMark()) {
      escaped += c;
    } else {
      escaped += QLatin1Char('\\') + c;
    }
  }
  return escaped;
}

QString buildMonthNamePattern() {
  QStringList names = monthTable().keys();
  // Longest first, so that a full name is taken before the short form it begins with.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  for (QString& name : names) name = escapedForLiteralMatch(name);
  return names.join(QLatin1Char('|'));
}

}  // namespace

const QHash<QString, int>& monthTable() {
  static const QHash<QString, int> table = buildMonthTable();
  return table;
}

const QString& monthNamePattern() {
  static const QString pattern = buildMonthNamePattern();
  return pattern;
}

}  // namespace qd
