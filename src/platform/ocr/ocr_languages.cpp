/*
 * Translates between language codes and Tesseract's data names through one table, then checks the
 * outcome against the data installed. Both functions that choose recognition languages go through
 * tesseractLanguageName first and installedTesseractLanguages second, and settle on "eng" when
 * either fails. The installed list is read from a Tesseract engine on first use and shared by all
 * threads afterwards.
 */
#include "platform/ocr/ocr_languages.h"

#include "platform/kit/log.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace qd {

namespace {

struct LanguagePair {
  const char* code;
  const char* tesseract;
};

// The languages of the platform's recogniser and the common ones of Tesseract's data. The
// first entry of a language is the code answered for its Tesseract name.
constexpr std::array<LanguagePair, 36> kLanguages{{
    {"en-US", "eng"},   {"de-DE", "deu"},   {"fr-FR", "fra"},   {"it-IT", "ita"},   {"es-ES", "spa"},
    {"pt-BR", "por"},   {"nl-NL", "nld"},   {"da-DK", "dan"},   {"sv-SE", "swe"},   {"nb-NO", "nor"},
    {"no-NO", "nor"},   {"fi-FI", "fin"},   {"is-IS", "isl"},   {"pl-PL", "pol"},   {"cs-CZ", "ces"},
    {"sk-SK", "slk"},   {"sl-SI", "slv"},   {"hr-HR", "hrv"},   {"hu-HU", "hun"},   {"ro-RO", "ron"},
    {"tr-TR", "tur"},   {"el-GR", "ell"},   {"ru-RU", "rus"},   {"uk-UA", "ukr"},   {"bg-BG", "bul"},
    {"zh-Hans", "chi_sim"}, {"zh-Hant", "chi_tra"}, {"ja-JP", "jpn"}, {"ko-KR", "kor"}, {"ar-SA", "ara"},
    {"he-IL", "heb"},   {"th-TH", "tha"},   {"vi-VN", "vie"},   {"id-ID", "ind"},   {"ms-MY", "msa"},
    {"lt-LT", "lit"},
}};

// Cuts at either separator: "de-AT" and "de_AT" both give "de".
QString primarySubtag(const QString& code) {
  return code.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

}  // namespace

QString tesseractLanguageName(const QString& code) {
  for (const LanguagePair& pair : kLanguages) {
    if (code.compare(QLatin1String(pair.code), Qt::CaseInsensitive) == 0) return QLatin1String(pair.tesseract);
  }
  // With only the language compared, table order decides: a bare "zh" gives "chi_sim" because
  // "zh-Hans" stands before "zh-Hant".
  QString primary = primarySubtag(code);
  for (const LanguagePair& pair : kLanguages) {
    if (primary == primarySubtag(QLatin1String(pair.code))) return QLatin1String(pair.tesseract);
  }
  // Names such as "deu" match no two-letter subtag and get here; finding them in the table avoids
  // loading an engine.
  for (const LanguagePair& pair : kLanguages) {
    if (code == QLatin1String(pair.tesseract)) return code;
  }
  // Last resort for data the table does not list; the first such call loads Tesseract.
  return installedTesseractLanguages().contains(code) ? code : QString();
}

QString languageCodeForTesseract(const QString& name) {
  // "nor" stands twice in the table and gives "nb-NO", the earlier entry.
  for (const LanguagePair& pair : kLanguages) {
    if (name == QLatin1String(pair.tesseract)) return QLatin1String(pair.code);
  }
  return name;
}

QStringList installedTesseractLanguages() {
  // The data folder does not change while the program runs; asking Tesseract means
  // loading a language, so it is asked once.
  static std::once_flag once;
  // Written only inside call_once, so later readers need no lock. If loading fails it stays empty
  // until the program ends, as the block does not run again.
  static QStringList installed;
  std::call_once(once, [] {
    tesseract::TessBaseAPI api;
    // Init without a language loads English; the list of files comes from the same folder.
    if (api.Init(nullptr, nullptr) != 0) {
      LumoLog::shared().logLevel(kLogWarning, __FILE__, __func__, __LINE__, std::nullopt,
                                 QStringLiteral("Tesseract: no language data could be loaded"));
      return;
    }
    std::vector<std::string> names;
    api.GetAvailableLanguagesAsVector(&names);
    for (const std::string& name : names) {
      if (name != "osd" && name != "equ") installed << QString::fromStdString(name);
    }
    installed.sort();
  });
  return installed;
}

QString tesseractLanguagesFor(const QString& code, bool guessLanguage) {
  QString name = tesseractLanguageName(code);
  // A name from the table says nothing about installed data, hence the second test.
  if (name.isEmpty() || !installedTesseractLanguages().contains(name)) {
    LumoLog::shared().logLevel(kLogWarning, __FILE__, __func__, __LINE__, std::nullopt,
                               QStringLiteral("No recognition data for language %1; using English").arg(code));
    return QStringLiteral("eng");
  }
  // Tesseract loads every language joined by "+"; the test keeps English from becoming "eng+eng".
  if (guessLanguage && name != QLatin1String("eng")) return name + QStringLiteral("+eng");
  return name;
}

QString defaultTesseractLanguages(const QLocale& locale) {
  // The locale gives a bare language such as "de", which matches by primary subtag. Falling back
  // to English logs no warning here, unlike in tesseractLanguagesFor.
  const QString name = tesseractLanguageName(QLocale::languageToCode(locale.language()));
  if (name.isEmpty() || name == QLatin1String("eng") || !installedTesseractLanguages().contains(name))
    return QStringLiteral("eng");
  return name + QStringLiteral("+eng");
}

}  // namespace qd
