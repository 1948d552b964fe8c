// Language names for text recognition: the settings keep BCP-47 codes ("en-US", "de-DE"),
// Tesseract names its data by ISO 639-2 ("eng", "deu"). Any thread.

#ifndef QUILLDESK_PLATFORM_OCR_OCR_LANGUAGES_H_
#define QUILLDESK_PLATFORM_OCR_OCR_LANGUAGES_H_

#include <QLocale>
#include <QString>
#include <QStringList>

namespace qd {

// The Tesseract name of a BCP-47 code: the exact code first ("zh-Hant"), then its language
// alone ("de-AT" is "deu"); a code that already is a Tesseract name stays as it is. ""
// for a code we cannot map.
QString tesseractLanguageName(const QString& code);

// The BCP-47 code the settings offer for a Tesseract name ("deu" is "de-DE"); the name
// itself when there is none.
QString languageCodeForTesseract(const QString& name);

// The Tesseract data installed, without the orientation and equation models, which read
// no language.
QStringList installedTesseractLanguages();

// What to recognise with for the chosen code: its Tesseract name, with "+eng" when the
// language is to be guessed (so English passages of a German letter are read as well).
// A language whose data is not installed falls back to "eng", with a warning.
QString tesseractLanguagesFor(const QString& code, bool guessLanguage);

// What to recognise with when the user chose nothing: the locale's language and English
// ("deu+eng" for a German user), so letters such as "ß" and "ö" are read; English alone for
// an English locale and for a language whose data is not installed.
QString defaultTesseractLanguages(const QLocale& locale);

}  // namespace qd

#endif  // QUILLDESK_PLATFORM_OCR_OCR_LANGUAGES_H_
