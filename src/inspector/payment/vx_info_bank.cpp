/*
 * Runs the payment panel: it edits the document's IBAN, offers the payment methods and starts the
 * chosen one. The pay button, a menu choice and the payment notification all lead to
 * paymentWithReason(), which cleans the reason and picks the route by the method id kept in
 * UserDefaults. The three payment routes ask refuseUnpayable() before their other checks and end
 * in a saved XML file, a QR popup or a link opened by the desktop. Dialogs and alerts open without
 * waiting for the user. Without a document from setDocument() no payment starts.
 */
#include "inspector/payment/vx_info_bank.h"

#include "foundation/logger.h"
#include "foundation/uid.h"
#include "import/parsers/vx_receipt_parser_bank.h"
#include "inspector/fields/vx_iban_fields.h"
#include "inspector/payment/epc_qr.h"
#include "inspector/payment/payment_reason.h"
#include "inspector/payment/sepa_credit_transfer.h"
#include "model/document_display_values.h"
#include "model/settings_schema.h"
#include "model/tokens/token_template.h"
#include "platform/kit/user_defaults.h"
#include "uikit/localize.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QMessageBox>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

namespace qd {

namespace {

constexpr int kMethodImageSize = 32;
const QString kHelpHostKey = QStringLiteral("HelpHost");

QString methodTitle(const QString& id, const std::vector<BankingApp>& apps) {
  if (id == kSepaMethod) return localize(QStringLiteral("SEPA"));
  if (id == kSepaQrMethod) return localize(QStringLiteral("SEPA QR Code"));
  for (const BankingApp& app : apps) {
    if (app.id == id) return app.name;
  }
  return QString();
}

QIcon methodIcon(const QString& id, const std::vector<BankingApp>& apps) {
  if (id == kSepaMethod) return QIcon::fromTheme(QStringLiteral("document-save"));
  if (id == kSepaQrMethod) return QIcon::fromTheme(QStringLiteral("view-barcode-qr"));
  for (const BankingApp& app : apps) {
    if (app.id == id) return QIcon::fromTheme(app.iconName);
  }
  return {};
}

bool isValidIban(const QString& iban) { return VXReceiptParserBank().validateIBAN(iban); }

}  // namespace

VXInfoBank::VXInfoBank(QObject* parent, std::vector<BankingApp> apps) : VXViewController(parent), apps_(std::move(apps)) {}

// The observer's callback holds a plain this pointer, so it has to be removed before the panel
// goes.
VXInfoBank::~VXInfoBank() { NotificationCenter::defaultCenter().removeObserver(paymentObserver_); }

QWidget* VXInfoBank::loadView() {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("VXInfoBank"));
  ibanField_ = new VXIBANTextField(view);
  ibanField_->setObjectName(QStringLiteral("ibanField"));
  payButton_ = new QToolButton(view);
  payButton_->setObjectName(QStringLiteral("payButton"));
  payButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  payButton_->setIconSize({kMethodImageSize, kMethodImageSize});
  menuButton_ = new QToolButton(view);
  menuButton_->setObjectName(QStringLiteral("menuButton"));
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  menuButton_->setArrowType(Qt::DownArrow);
  auto* row = new QHBoxLayout;
  row->addWidget(payButton_, 1);
  row->addWidget(menuButton_);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->addWidget(ibanField_);
  layout->addLayout(row);
  connect(payButton_, &QToolButton::clicked, this, &VXInfoBank::doPayment);
  // The signal also comes when nothing was typed, so the comparison avoids a needless write to the
  // document. A cleared field is stored as an empty Value, not as an empty string.
  connect(ibanField_, &QLineEdit::editingFinished, this, [this] {
    if (!document_) return;
    const QString typed = ibanField_->text().trimmed();
    if (typed != document_->value(QStringLiteral("iban")).toString()) {
      document_->setValue(QStringLiteral("iban"), typed.isEmpty() ? Value() : Value(typed));
    }
    updateButtons();
  });
  return view;
}

void VXInfoBank::setDocument(std::shared_ptr<DocumentSchema> document) {
  // The old observer goes before a new one is added, so that one notification does not start two
  // payments.
  NotificationCenter::defaultCenter().removeObserver(paymentObserver_);
  paymentObserver_ = 0;
  document_ = std::move(document);
  // Called for its effect: the widgets used below are created by loadView().
  view();
  if (!document_) return;
  // The callback opens dialogs and alerts, hence the delivery on the main thread. The notification
  // brings the reason text itself, so the reason template of the settings is not used.
  paymentObserver_ = NotificationCenter::defaultCenter().addObserver(
      kShouldPerformPaymentNotification, nullptr,
      [this](const Notification& note) {
        paymentWithReason(Value(note.userInfo)[kNotificationObjectKey].toString());
      },
      NotificationCenter::Delivery::MainThread);
  ibanField_->setText(document_->value(QStringLiteral("iban")).toString());
  updateButtons();
}

// The document's own IBAN wins over the contact's, and one of blanks only counts as missing. With
// neither, the result is an empty string.
QString VXInfoBank::iban() const {
  if (!document_) return QString();
  const QString own = document_->value(QStringLiteral("iban")).toString().trimmed();
  if (!own.isEmpty()) return own;
  const auto contact = document_->qyContact();
  return contact ? contact->value(QStringLiteral("iban")).toString().trimmed() : QString();
}

// Apps come first, so an installed one is the default choice. The two built-in methods are
// appended unconditionally, which keeps ids.first() in updateButtons() valid.
QStringList VXInfoBank::methodIds() const {
  QStringList ids;
  for (const BankingApp& app : apps_) ids.append(app.id);
  ids << kSepaMethod << kSepaQrMethod;
  return ids;
}

QString VXInfoBank::chosenMethod() const { return UserDefaults::standard().stringValue(kPayAppIdKey); }

void VXInfoBank::updateButtons() {
  view();
  const QString fallback = iban();
  // An empty field shows the contact's IBAN as a hint, without copying it into the document.
  ibanField_->setPlaceholderText(fallback.isEmpty() ? localize(QStringLiteral("IBAN")) : fallback);
  const QStringList ids = methodIds();
  QString chosen = chosenMethod();
  // The stored id may belong to no offered method, for example once an app is gone. The
  // replacement is written back because paymentWithReason() reads the stored id, not the button.
  if (!ids.contains(chosen)) {
    chosen = ids.first();
    UserDefaults::standard().setValue(kPayAppIdKey, chosen);
  }
  auto* menu = new QMenu(menuButton_);
  for (const QString& id : ids) {
    QAction* item = menu->addAction(methodIcon(id, apps_), methodTitle(id, apps_));
    item->setData(id);
    item->setCheckable(true);
    item->setChecked(id == chosen);
    connect(item, &QAction::triggered, this, [this, id] { handleChange(id); });
  }
  // This can run inside a triggered signal of the old menu, by way of handleChange(), so that menu
  // must outlive the call; deleteLater() leaves its removal to the event loop.
  if (QMenu* old = menuButton_->menu()) old->deleteLater();
  menuButton_->setMenu(menu);
  menuButton_->setVisible(ids.size() > 1);
  payButton_->setIcon(methodIcon(chosen, apps_));
  payButton_->setText(methodTitle(chosen, apps_));
}

void VXInfoBank::handleChange(const QString& methodId) {
  // Stored before doPayment(), since the route is chosen from the stored id.
  UserDefaults::standard().setValue(kPayAppIdKey, methodId.isEmpty() ? Value() : Value(methodId));
  updateButtons();
  doPayment();
}

void VXInfoBank::doPayment() {
  if (!document_ || !document_->context()) return;
  const auto settings = SettingsSchema::qySingletonWithMoc(*document_->context());
  const std::optional<QString> reason =
      stringForObject(*document_, settings->value(QStringLiteral("sTemplateBankReason")).toString());
  paymentWithReason(reason.value_or(QString()));
}

void VXInfoBank::paymentWithReason(const QString& text) {
  if (!document_) return;
  // The routes share one cleaned reason. Without one the XML takes NOTPROVIDED, while the QR code
  // and the links carry an empty reason or none.
  const std::optional<QString> reason = normalizeReason(text);
  const QString method = chosenMethod();
  if (method.isEmpty()) {
    doShowBankingHelp();
  } else if (method == kSepaMethod) {
    paymentWithSEPA(reason);
  } else if (method.startsWith(kSepaQrMethod)) {
    paymentWithSEPACode(reason);
  } else {
    // An id that matches no app ends here without any action.
    for (const BankingApp& app : apps_) {
      if (app.id == method) paymentViaURL(app, reason);
    }
  }
}

// True means that the payment must stop and the user has been told. The routes dereference the
// gross amount afterwards without a test, so hasBankPaymentData() must hold only for a document
// that has one.
bool VXInfoBank::refuseUnpayable() {
  if (hasBankPaymentData(*document_)) return false;
  showAlert(localize(QStringLiteral("Nothing to pay")),
            localize(QStringLiteral("Only an expense with a gross amount above zero can be paid.")));
  return true;
}

// Falls back from the document's currency to the library's and then to EUR, so the result is not
// empty.
QString VXInfoBank::currency() const {
  const QString own = document_->qyCurrencyCode().value_or(QString());
  if (!own.isEmpty()) return own;
  const QString library = DocumentSchema::defaultCurrencyCode();
  return library.isEmpty() ? QStringLiteral("EUR") : library;
}

QString VXInfoBank::creditorName() const { return document_->qyContactTitle().value_or(QString()); }

// The checks come before the dialog, so a file name is asked for only when the text is complete.
// Missing settings are tested before an invalid IBAN, and only their alert offers the way to the
// settings.
void VXInfoBank::paymentWithSEPA(const std::optional<QString>& reason) {
  if (refuseUnpayable()) return;
  const auto settings = SettingsSchema::qySingletonWithMoc(*document_->context());
  const QString debitorName = settings->value(QStringLiteral("sSepaDebitorName")).toString();
  const QString debitorIban = settings->value(QStringLiteral("sSepaDebitorIBAN")).toString();
  if (debitorName.trimmed().isEmpty() || debitorIban.trimmed().isEmpty()) {
    showAlert(localize(QStringLiteral("SEPA Setup")),
              localize(QStringLiteral("Debitor name and IBAN are required settings for SEPA support.")),
              localize(QStringLiteral("Open settings")), [this] { Q_EMIT librarySettingsRequested(); });
    return;
  }
  if (!isValidIban(debitorIban)) {
    showAlert(localize(QStringLiteral("Invalid IBAN")),
              localize(QStringLiteral("The debitor IBAN of the library settings is not valid.")));
    return;
  }
  const QString creditorIban = iban();
  if (creditorIban.isEmpty()) {
    showAlert(localize(QStringLiteral("IBAN is missing")),
              localize(QStringLiteral("The IBAN is required to generate a SEPA XML transaction request.")));
    return;
  }
  if (!isValidIban(creditorIban)) {
    showAlert(localize(QStringLiteral("Invalid IBAN")), localize(QStringLiteral("The IBAN %1 is not valid.")).arg(creditorIban));
    return;
  }
  // The region follows the library's currency, not the payment's: an expense in EUR in a CHF
  // library uses the Swiss template with EUR as its currency.
  const SepaRegion region =
      DocumentSchema::defaultCurrencyCode() == QLatin1String("CHF") ? SepaRegion::CH : SepaRegion::EU;
  const std::optional<QString> templateText = sepaTemplate(region);
  if (!templateText) {
    showAlert(localize(QStringLiteral("SEPA Setup")), localize(QStringLiteral("The SEPA template is missing.")));
    return;
  }
  const Value bic = settings->value(QStringLiteral("sSepaDebitorBIC"));
  const SepaTransfer transfer{*document_->decimal(QStringLiteral("gross")),
                              currency(),
                              creditorName(),
                              creditorIban,
                              debitorName,
                              debitorIban,
                              bic.isString() ? std::optional(bic.toString()) : std::nullopt,
                              reason,
                              QDateTime::currentDateTime()};
  // Built before the dialog and captured by value below, so changes to the document while the
  // dialog is open do not reach the file.
  const QString xml = fillSepaTemplate(*templateText, transfer, [] { return qyUUID(); });
  // The file names people and accounts: the log gets its size only.
  LumoLogger::log().info(QStringLiteral("Result XML: %1 characters").arg(xml.size()));

  auto* dialog = new QFileDialog(view()->window(), localize(QStringLiteral("Save SEPA File")));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilter(localize(QStringLiteral("XML files (*.xml)")));
  dialog->setDefaultSuffix(QStringLiteral("xml"));
  dialog->selectFile(localize(QStringLiteral("sepa")) + QStringLiteral(".xml"));
  connect(dialog, &QFileDialog::fileSelected, this, [this, xml](const QString& path) { writeSepaFile(path, xml); });
  saveDialog_ = dialog;
  dialog->open();
}

void VXInfoBank::writeSepaFile(const QString& path, const QString& text) {
  // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
  // leaves an existing file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    showAlert(localize(QStringLiteral("The SEPA file could not be written")), file.errorString());
    return;
  }
  Q_EMIT sepaFileWritten(path);
}

void VXInfoBank::paymentWithSEPACode(const std::optional<QString>& reason) {
  // Cleared first, so a refused payment does not leave the code of an earlier one behind.
  qrImage_ = QImage();
  if (refuseUnpayable()) return;
  const QString creditorIban = iban();
  if (creditorIban.isEmpty() || !isValidIban(creditorIban)) {
    showAlert(localize(QStringLiteral("IBAN is missing")),
              localize(QStringLiteral("A SEPA QR code needs the valid IBAN of the creditor.")));
    return;
  }
  QString error;
  // A payment without a contact title carries NOTPROVIDED, which keeps the name line of the
  // payload filled.
  const std::optional<QByteArray> payload = epcPayload(
      {currency(), *document_->decimal(QStringLiteral("gross")),
       creditorName().isEmpty() ? QStringLiteral("NOTPROVIDED") : creditorName(), creditorIban, reason.value_or(QString())},
      &error);
  if (!payload) {
    showAlert(localize(QStringLiteral("No SEPA QR code")), localize(error));
    return;
  }
  qrImage_ = qrCodeImage(*payload);
  // The popup is made once and gets a new picture on later payments; being a Qt::Popup, it closes
  // on a click outside.
  if (!qrPopup_) {
    qrPopup_ = new QLabel(view(), Qt::Popup);
    qrPopup_->setObjectName(QStringLiteral("qrPopup"));
  }
  static_cast<QLabel*>(qrPopup_.data())->setPixmap(QPixmap::fromImage(qrImage_));
  qrPopup_->adjustSize();
  // A popup is a window of its own, so it needs screen coordinates; its top left corner meets the
  // button's top right one.
  qrPopup_->move(payButton_->mapToGlobal(QPoint(payButton_->width(), 0)));
  qrPopup_->show();
}

void VXInfoBank::paymentViaURL(const BankingApp& app, const std::optional<QString>& reason) {
  if (refuseUnpayable()) return;
  // The forms differ in more than their keys: an iFinance link takes the reason as one text, a
  // bank link in four lines of at most 35 characters.
  const QUrl url = app.iFinance ? iFinanceTransferUrl(creditorName(), iban(), document_->decimal(QStringLiteral("gross"))->toString(),
                                                      reason.value_or(QString()))
                                : bankSinglePaymentUrl(creditorName(), iban(), grossString(*document_).value_or(QStringLiteral("0")),
                                                       splitReasonInto4Lines(reason.value_or(QString())));
  // The query names people and accounts: the log gets where the request goes only.
  LumoLogger::log().info(QStringLiteral("Starting payment request with URL: %1://%2").arg(url.scheme(), url.host()));
  // The desktop finds the program by the scheme; the app decides the form of the link and the name
  // in the alert. Success means that the link was handed over, not that a payment was made.
  if (!QDesktopServices::openUrl(url)) {
    showAlert(localize(QStringLiteral("The payment could not be started")),
              localize(QStringLiteral("%1 did not take the payment request.")).arg(app.name));
  }
}

void VXInfoBank::doShowBankingHelp() {
  const QString host = UserDefaults::standard().stringValue(kHelpHostKey);
  // Without a configured host there is no page to open. The setters below replace any path, query
  // and fragment the configured value has.
  if (host.isEmpty()) return;
  QUrl url(host);
  url.setPath(QStringLiteral("/help"));
  url.setQuery(QStringLiteral("ref=quilldesk"));
  url.setFragment(QStringLiteral("banking"));
  QDesktopServices::openUrl(url);
}

// Returns without waiting for an answer, so callers must end their own work after an alert. With
// an action the given button is the only one and runs it when clicked; without one there is just
// OK.
void VXInfoBank::showAlert(const QString& message, const QString& informative, const QString& button,
                           std::function<void()> action) {
  auto* alert = new QMessageBox(QMessageBox::Warning, message, message, QMessageBox::NoButton, view()->window());
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  alert->setInformativeText(informative);
  if (action) {
    QPushButton* choice = alert->addButton(button, QMessageBox::AcceptRole);
    // The panel is the connection's context, so the action does not run if the panel is gone
    // before the click.
    connect(choice, &QPushButton::clicked, this, std::move(action));
  } else {
    alert->addButton(QMessageBox::Ok);
  }
  alert_ = alert;
  alert->open();
}

}  // namespace qd
