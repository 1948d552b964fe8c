/*
 * Builds the support dialog and turns its contents into one multipart POST. The setters only fill
 * fields and widgets; nothing is checked or assembled until send() runs, which refuses a
 * disallowed address or a blank message and then packs the texts and attachments into parts. The
 * answer arrives later through the event loop: a 2xx status emits sent() and closes the dialog,
 * while any other outcome goes through fail() and leaves the dialog open for another try.
 */
#include "app/crash/support_form.h"

#include "app/crash/service_address.h"
#include "foundation/json.h"
#include "uikit/localize.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qd {

namespace {

// Counts time in which no bytes move, not the whole request, so a large attachment that uploads
// slowly but steadily is not cut off.
constexpr int kTransferTimeoutMs = 30000;

QHttpPart textPart(const QString& name, const QString& value) {
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=utf-8"));
  part.setBody(value.toUtf8());
  return part;
}

// A file name inside a quoted header parameter: quotation marks and line breaks cannot stand there.
QString headerSafe(QString name) {
  // Replaces one for one, so a"b.txt is sent as a_b.txt. The bound 0x20 covers CR and LF, which
  // would otherwise end the header line early.
  for (QChar& c : name) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20) c = QLatin1Char('_');
  }
  return name;
}

}  // namespace

SupportForm::SupportForm(QWidget* parent)
    : QDialog(parent),
      subject_(new QComboBox(this)),
      message_(new QPlainTextEdit(this)),
      email_(new QLineEdit(this)),
      attachmentList_(new QListWidget(this)),
      attachButton_(new QToolButton(this)),
      status_(new QLabel(this)),
      network_(new QNetworkAccessManager(this)) {
  setObjectName(QStringLiteral("SupportForm"));
  setMinimumSize(480, 420);
  auto* fields = new QFormLayout;
  fields->addRow(localize(QStringLiteral("Subject:")), subject_);
  fields->addRow(localize(QStringLiteral("E-mail:")), email_);
  email_->setPlaceholderText(localize(QStringLiteral("Your e-mail address")));
  message_->setPlaceholderText(localize(QStringLiteral("How can we help?")));
  attachmentList_->setMaximumHeight(90);
  attachButton_->setText(localize(QStringLiteral("Attach")));
  attachButton_->setPopupMode(QToolButton::InstantPopup);
  status_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(this);
  sendButton_ = buttons->addButton(localize(QStringLiteral("Send")), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel)->setText(localize(QStringLiteral("Cancel")));
  // Send leads to send() rather than accept(), so the dialog stays open until the service has
  // answered.
  connect(buttons, &QDialogButtonBox::accepted, this, &SupportForm::send);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* attachRow = new QHBoxLayout;
  attachRow->addWidget(new QLabel(localize(QStringLiteral("Attachments:")), this));
  attachRow->addStretch();
  attachRow->addWidget(attachButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(message_, 1);
  layout->addLayout(attachRow);
  layout->addWidget(attachmentList_);
  layout->addWidget(status_);
  layout->addWidget(buttons);
}

SupportForm::~SupportForm() = default;

void SupportForm::setProductName(const QString& name) {
  productName_ = name;
  setWindowTitle(localize(QStringLiteral("%1 Support")).arg(name));
}

void SupportForm::setSubjectTypes(const QStringList& types) {
  subject_->clear();
  // The item shows the localised text but carries the original as its data. subjectTypes() and
  // send() read the data, so the service gets the same subject in every interface language.
  for (const QString& type : types) subject_->addItem(localize(type), type);
}

QStringList SupportForm::subjectTypes() const {
  QStringList types;
  for (int i = 0; i < subject_->count(); ++i) types.append(subject_->itemData(i).toString());
  return types;
}

void SupportForm::setBody(const QString& body) { message_->setPlainText(body); }
QString SupportForm::body() const { return message_->toPlainText(); }
QString SupportForm::email() const { return email_->text(); }
void SupportForm::setEmail(const QString& email) { email_->setText(email); }
QString SupportForm::statusText() const { return status_->text(); }

void SupportForm::setMenu(QMenu* menu) {
  // Setting the same menu again must not delete it. A replaced menu goes through deleteLater()
  // because it may still be handling an event.
  if (menu_ && menu_ != menu) menu_->deleteLater();
  menu_ = menu;
  // The flags are passed on because setParent() with a parent alone resets them, which would turn
  // the popup into a plain child widget inside the form.
  if (menu_) menu_->setParent(this, menu_->windowFlags());
  attachButton_->setMenu(menu_);
}

void SupportForm::addAttachment(const SupportAttachment& attachment) {
  attachments_.push_back(attachment);
  attachmentList_->addItem(attachment.fileName);
}

void SupportForm::send() {
  const QUrl host(apiHost_);
  // An unset host ends here too, since an empty URL has no host name.
  if (!isAllowedServiceUrl(host)) {
    fail(localize(QStringLiteral("The support service is not set up.")));
    return;
  }
  if (message_->toPlainText().trimmed().isEmpty()) {
    fail(localize(QStringLiteral("Please write a message.")));
    return;
  }
  QUrl url = host;
  // Keeps a path that the host already has: with "/api" and the form "f1" the request goes to
  // "/api/v1/forms/f1/messages".
  url.setPath(host.path() + QStringLiteral("/v1/forms/%1/messages").arg(formIdentifier_));
  QString subject = subject_->currentData().toString();
  if (subjectModifier_) subject = subjectModifier_(subject);

  auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  body->append(textPart(QStringLiteral("product"), productName_));
  body->append(textPart(QStringLiteral("subject"), subject));
  body->append(textPart(QStringLiteral("message"), message_->toPlainText()));
  body->append(textPart(QStringLiteral("email"), email_->text().trimmed()));
  body->append(textPart(QStringLiteral("languages"), languages_.join(QLatin1Char(','))));
  // Left out when there is no thread, unlike the other text parts, which are sent even when empty.
  if (!threadId_.isEmpty()) body->append(textPart(QStringLiteral("threadId"), threadId_));
  body->append(textPart(QStringLiteral("metadata"), stableJSONString(Value(metadata_))));
  for (const SupportAttachment& attachment : attachments_) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"attachment\"; filename=\"%1\"").arg(headerSafe(attachment.fileName)));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    part.setBody(attachment.data);
    body->append(part);
  }
  QNetworkRequest request(url);
  request.setTransferTimeout(kTransferTimeoutMs);
  QNetworkReply* reply = network_->post(request, body);
  // post() does not take ownership of the multipart body, which must live as long as the reply
  // reads from it. As the reply's child it is freed together with it.
  body->setParent(reply);
  // Prevents a second copy of the message while this one is in flight; the finished handler
  // enables the button again on success and failure alike.
  sendButton_->setEnabled(false);
  status_->setText(localize(QStringLiteral("Sending…")));
  // With the form as context object, the handler does not run once the form is gone.
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    sendButton_->setEnabled(true);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
      // Status 0 with an error means that no HTTP answer came, for example when the connection was
      // refused, so Qt's own text is shown. An answer of 503 is reported by its number instead.
      fail(reply->error() != QNetworkReply::NoError && status == 0
               ? reply->errorString()
               : localize(QStringLiteral("The support service answered %1.")).arg(status));
      return;
    }
    status_->clear();
    // Emitted before accept(), so directly connected receivers run while the dialog is still open.
    Q_EMIT sent();
    accept();
  });
}

// The label gets the full sentence, while the signal carries the bare reason for callers that word
// their own message.
void SupportForm::fail(const QString& reason) {
  status_->setText(localize(QStringLiteral("The message was not sent: %1")).arg(reason));
  Q_EMIT failed(reason);
}

}  // namespace qd
