// The Text recognition pane of the application settings: the recognition language and the
// three recognition switches (detect the language, accurate recognition, language
// correction), stored at once in the user defaults through its QyDefaults.
//
// Main thread only.

#ifndef QUILLDESK_SETTINGS_APP_OCR_PANE_H_
#define QUILLDESK_SETTINGS_APP_OCR_PANE_H_

#include <QStringList>
#include <QWidget>

namespace qd {

class QyDefaults;

inline const QString kDefaultVisionLanguage = QStringLiteral("en-US");

// The name a language code shows: the text of "vision_<code>" when the string table has
// one, else the name of the language in the interface language, else "English". An empty
// code stands for fallback.
QString visionLanguageName(const QString& code, const QString& fallback = kDefaultVisionLanguage);

class OcrPane : public QWidget {
  Q_OBJECT

 public:
  // languages: as the recogniser lists them, read once by the caller; empty gives "en-US".
  explicit OcrPane(QStringList languages, QWidget* parent = nullptr);

  const QStringList& languages() const { return languages_; }
  QyDefaults* defaults() const { return defaults_; }

 private:
  QStringList languages_;
  QyDefaults* defaults_;
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_APP_OCR_PANE_H_
