// QyDefaults: the application preferences the General and Text recognition panes show, as
// properties a pane binds its controls to.
//
// Each property reads its key in the standard user defaults (stored value, else registered
// default, else its fallback) and writes it at once. Every instance announces a change of
// its key, also one written by another instance, another pane or another thread: the
// defaults' changed() reaches the instance on its own thread, so bound controls always show
// what the user defaults give. Instances hold nothing but the connection.
//
// Use on the thread the instance lives on (the main thread for panes).

#ifndef QUILLDESK_SETTINGS_QY_DEFAULTS_H_
#define QUILLDESK_SETTINGS_QY_DEFAULTS_H_

#include <QObject>
#include <QString>

namespace qd {

class QyDefaults : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool beta READ beta WRITE setBeta NOTIFY betaChanged)
  Q_PROPERTY(bool reminderActive READ reminderActive WRITE setReminderActive NOTIFY reminderActiveChanged)
  Q_PROPERTY(int reminderEndOf READ reminderEndOf WRITE setReminderEndOf NOTIFY reminderEndOfChanged)
  Q_PROPERTY(int reminderPeriod READ reminderPeriod WRITE setReminderPeriod NOTIFY reminderPeriodChanged)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
  Q_PROPERTY(bool guessLanguage READ guessLanguage WRITE setGuessLanguage NOTIFY guessLanguageChanged)
  Q_PROPERTY(bool bestRecognition READ bestRecognition WRITE setBestRecognition NOTIFY bestRecognitionChanged)
  Q_PROPERTY(
      bool languageCorrection READ languageCorrection WRITE setLanguageCorrection NOTIFY languageCorrectionChanged)

 public:
  explicit QyDefaults(QObject* parent = nullptr);

  bool beta() const;
  bool reminderActive() const;
  int reminderEndOf() const;
  int reminderPeriod() const;
  QString language() const;
  bool guessLanguage() const;
  bool bestRecognition() const;
  bool languageCorrection() const;

  void setBeta(bool value);
  void setReminderActive(bool value);
  void setReminderEndOf(int value);
  void setReminderPeriod(int value);
  void setLanguage(const QString& value);
  void setGuessLanguage(bool value);
  void setBestRecognition(bool value);
  void setLanguageCorrection(bool value);

 Q_SIGNALS:
  void betaChanged();
  void reminderActiveChanged();
  void reminderEndOfChanged();
  void reminderPeriodChanged();
  void languageChanged();
  void guessLanguageChanged();
  void bestRecognitionChanged();
  void languageCorrectionChanged();

 private:
  void keyChanged(const QString& key);
};

}  // namespace qd

#endif  // QUILLDESK_SETTINGS_QY_DEFAULTS_H_
