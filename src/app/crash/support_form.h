// SupportForm: the in-app support request. The user picks a subject, writes a message, gives an
// e-mail address and sends it with its attachments (log files, preferences, documents) to the
// feedback service: one multipart POST to "<API host>/v1/forms/<form id>/messages". Only https
// leaves the machine (http is taken for loopback hosts alone). A failed request says why and
// keeps everything the user wrote. Main thread only.

#ifndef QUILLDESK_APP_CRASH_SUPPORT_FORM_H_
#define QUILLDESK_APP_CRASH_SUPPORT_FORM_H_

#include "platform/kit/value.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qd {

struct SupportAttachment {
  QString fileName;
  QByteArray data;
};

class SupportForm : public QDialog {
  Q_OBJECT

 public:
  explicit SupportForm(QWidget* parent = nullptr);
  ~SupportForm() override;

  void setProductName(const QString& name);
  void setFormIdentifier(const QString& identifier) { formIdentifier_ = identifier; }
  void setSupportedLanguages(const QStringList& languages) { languages_ = languages; }
  void setSubjectTypes(const QStringList& types);
  void setThreadId(const QString& threadId) { threadId_ = threadId; }
  void setBody(const QString& body);
  void setMetadata(const ValueObject& metadata) { metadata_ = metadata; }
  void setApiHost(const QString& host) { apiHost_ = host; }
  // The attachment menu behind the form's "Attach" button; the form takes ownership.
  void setMenu(QMenu* menu);
  // Turns the subject the user chose into the one sent (the application adds its version).
  void setSubjectModifier(std::function<QString(const QString&)> modifier) { subjectModifier_ = std::move(modifier); }
  void addAttachment(const SupportAttachment& attachment);

  QString productName() const { return productName_; }
  QString formIdentifier() const { return formIdentifier_; }
  QStringList supportedLanguages() const { return languages_; }
  QStringList subjectTypes() const;
  QString threadId() const { return threadId_; }
  QString body() const;
  ValueObject metadata() const { return metadata_; }
  QMenu* menu() const { return menu_; }
  const std::vector<SupportAttachment>& attachments() const { return attachments_; }
  QString email() const;
  void setEmail(const QString& email);
  QString statusText() const;

  // Sends the request; ends with sent() or failed(reason).
  void send();

 Q_SIGNALS:
  void sent();
  void failed(const QString& reason);

 private:
  void fail(const QString& reason);

  QString productName_;
  QString formIdentifier_;
  QStringList languages_;
  QString threadId_;
  ValueObject metadata_;
  QString apiHost_;
  std::function<QString(const QString&)> subjectModifier_;
  std::vector<SupportAttachment> attachments_;
  QMenu* menu_ = nullptr;

  QComboBox* subject_;
  QPlainTextEdit* message_;
  QLineEdit* email_;
  QListWidget* attachmentList_;
  QToolButton* attachButton_;
  QLabel* status_;
  QPushButton* sendButton_;
  QNetworkAccessManager* network_;
};

}  // namespace qd

#endif  // QUILLDESK_APP_CRASH_SUPPORT_FORM_H_
