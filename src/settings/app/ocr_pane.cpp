/*
 * Lists the recogniser's language codes under readable names and adds three check boxes, all bound
 * to one QyDefaults owned by the pane. visionLanguageName looks in the string table first, then
 * asks ICU, and settles for "English". Names serve display alone: the code travels as item data
 * and is what gets stored.
 */
#include "settings/app/ocr_pane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "foundation/logger.h"
#include "settings/app/settings_form.h"
#include "settings/property_binding.h"
#include "settings/qy_defaults.h"
#include "uikit/localize.h"

namespace qd {

namespace {

// ICU names any well-formed code; one it does not know it gives back as the code itself.
QString languageNameInInterfaceLanguage(const QString& code) {
  const QByteArray tag = code.toUtf8();
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag.constData(), status);
  // A tag such as "und" parses without an error yet has no language, so the empty language is
  // tested as well as the failure.
  if (U_FAILURE(status) || locale.isBogus() || QString::fromLatin1(locale.getLanguage()).isEmpty()) return QString();
  const QByteArray ui = QLocale().uiLanguages().value(0, QStringLiteral("en")).toUtf8();
  // ICU calls do nothing when handed a status that already holds a failure, so each parse starts
  // from a clear one.
  status = U_ZERO_ERROR;
  const icu::Locale display = icu::Locale::forLanguageTag(ui.constData(), status);
  icu::UnicodeString name;
  // An interface language ICU cannot parse gives the name in English instead of no name.
  locale.getDisplayName(U_FAILURE(status) ? icu::Locale::getEnglish() : display, name);
  // The length is passed because the buffer of a UnicodeString need not end in a null. QString
  // copies the UTF-16 units, so the result outlives name.
  const QString text = QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
  const QString language = QString::fromLatin1(locale.getLanguage());
  // An unknown language comes back as its code ("xx" or "xx (YY)").
  if (text.isEmpty() || text.startsWith(language + QStringLiteral(" ")) || text == language) return QString();
  return text;
}

}  // namespace

QString visionLanguageName(const QString& given, const QString& fallback) {
  const QString code = given.isEmpty() ? fallback : given;
  const QString key = QStringLiteral("vision_") + code;
  // A text equal to its own key counts as missing. "de-DE", for instance, is looked up as
  // "vision_de-DE", and without a real text there the ICU name is used.
  if (std::optional<QString> text = localizedString(key); text && *text != key) return *text;
  const QString name = languageNameInInterfaceLanguage(code);
  return name.isEmpty() ? QStringLiteral("English") : name;
}

OcrPane::OcrPane(QStringList languages, QWidget* parent)
    : QWidget(parent), languages_(std::move(languages)), defaults_(new QyDefaults(this)) {
  // Logged before the default is filled in, so an empty list from the recogniser shows up as
  // empty. From here on only languages_ may be used, as the parameter has been moved from.
  LumoLogger::log().dump("languages", languages_.join(QStringLiteral(", ")));
  if (languages_.isEmpty()) languages_ = {kDefaultVisionLanguage};
  QFormLayout* form = settingsForm(this);

  QVBoxLayout* language = addSection(form, new QLabel(localize(QStringLiteral("g.ocr.sectionLanguage"))));
  auto* picker = new QComboBox;
  picker->setObjectName(QStringLiteral("language"));
  for (const QString& code : languages_) picker->addItem(visionLanguageName(code), code);
  bindPicker(picker, defaults_, &QyDefaults::languageChanged, [this] { return QVariant(defaults_->language()); },
             [this](const QVariant& value) { defaults_->setLanguage(value.toString()); });
  language->addWidget(picker);

  QVBoxLayout* options = addSection(form, new QLabel(localize(QStringLiteral("g.ocr.sectionOptions"))));
  // The second string is both the object name and the property name given to bindProperty. It is
  // plain text the compiler cannot check, so renaming a QyDefaults property means changing it here
  // too.
  const std::pair<const char*, const char*> switches[] = {{"g.ocr.guessLanguage", "guessLanguage"},
                                                          {"g.ocr.bestRecognition", "bestRecognition"},
                                                          {"g.ocr.languageCorrection", "languageCorrection"}};
  for (const auto& [key, property] : switches) {
    auto* box = new QCheckBox(localize(QString::fromLatin1(key)));
    box->setObjectName(QString::fromLatin1(property));
    bindProperty(box, defaults_, property);
    options->addWidget(box);
  }
}

}  // namespace qd
