/*
 * Tests paying a booking, first the plain functions and then the bank panel that uses them. The
 * functions clean the payment reason, fill the SEPA template, build the QR payload and form the
 * URLs for banking apps. The panel tests open a library, store a payment method in the user
 * defaults, give the panel a document and press its pay button; what comes out is a file, a QR
 * image, a caught URL or an alert. Written files are checked against the schema and the QR code is
 * read back from its pixels.
 */
#include <gtest/gtest.h>

#include "inspector/payment/banking_apps.h"
#include "inspector/payment/epc_qr.h"
#include "inspector/payment/payment_reason.h"
#include "inspector/payment/sepa_credit_transfer.h"
#include "inspector/payment/vx_info_bank.h"
#include "library/new_library/create_library.h"
#include "library/vx_ledra_library.h"
#include "model/currency.h"
#include "model/schema_classes.h"
#include "model/settings_schema.h"
#include "model/tokens/ledra_data.h"
#include "model/tokens/standard_tokens.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/object_context.h"
#include "uikit/current_library.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrlQuery>

#include <ZXing/ReadBarcode.h>

namespace qd {
namespace {

// Catches the URLs the panel hands to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Filled in the order in which the URLs were opened; its size also tells whether a payment was
  // sent twice.
  QList<QUrl> urls;
 public Q_SLOTS:
  // QDesktopServices finds this by name through the meta-object system, so it has to remain a slot
  // called open that takes one URL.
  void open(const QUrl& url) { urls.append(url); }
};

// Gives a path in a fixed folder outside the test's temporary directory, so the files are still
// there to look at after the run. Creating the folder again does no harm.
QString artifacts(const QString& name) {
  const QString folder = QStringLiteral(QUILLDESK_ARTIFACTS "/payment");
  QDir().mkpath(folder);
  return folder + QLatin1Char('/') + name;
}

// True when xmllint accepts the file against the schema; the reason in *output otherwise.
bool validates(const QString& path, const QString& schema, QString* output) {
  QProcess lint;
  // xmllint writes its complaints to standard error; merged, they end up in *output and so in the
  // message of a failed test.
  lint.setProcessChannelMode(QProcess::MergedChannels);
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                          QStringLiteral(QUILLDESK_SEPA_SCHEMAS "/") + schema, path});
  lint.waitForFinished(30000);
  *output = QString::fromUtf8(lint.readAll());
  return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

TEST(PaymentReasonTest, NormalisationKeepsTheSepaCharacterSet) {
  // Line breaks and tabs become spaces, and so does each character outside the permitted set. In
  // the third case Ł, ź, ¥ and € are replaced one for one, and with the two spaces already there
  // "ód" is followed by five. A text with nothing but spaces left counts as no reason at all.
  const std::vector<std::pair<QString, std::optional<QString>>> cases = {
      {QStringLiteral("Rechnung 2024-001"), QStringLiteral("Rechnung 2024-001")},
      {QStringLiteral("Größe\tÄpfel\nZürich"), QStringLiteral("Größe Äpfel Zürich")},
      {QStringLiteral("Łódź ¥ €"), QStringLiteral(" ód     ")},
      {QStringLiteral(" \n\t "), std::nullopt},
      {QStringLiteral("€"), std::nullopt},
      {QStringLiteral("a&b=c#d+e"), QStringLiteral("a&b=c#d+e")},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(normalizeReason(text), expected) << text.toStdString();
  }
}

TEST(PaymentReasonTest, FourLinesOfThirtyFive) {
  // Four lines of 35 hold 140 characters, so the last 10 of these 150 are cut off.
  const QString long150 = QString(150, QLatin1Char('x'));
  const std::array<QString, 4> lines = splitReasonInto4Lines(long150);
  for (const QString& line : lines) EXPECT_EQ(line.size(), 35);

  // The middle line has a single character once its space is trimmed and is dropped. The next line
  // moves up into its place instead of leaving a gap.
  const std::array<QString, 4> two = splitReasonInto4Lines(QStringLiteral("Invoice 17\n x\nPaid in full"));
  EXPECT_EQ(two[0], QStringLiteral("Invoice 17"));
  EXPECT_EQ(two[1], QStringLiteral("Paid in full"));
  EXPECT_TRUE(two[2].isEmpty());

  // 36 is one more than a line holds, so exactly one character is left over for the second line.
  const std::array<QString, 4> rest = splitReasonInto4Lines(QString(36, QLatin1Char('a')));
  EXPECT_EQ(rest[0].size(), 35);
  EXPECT_TRUE(rest[1].isEmpty()) << "a rest of one character is dropped";
  EXPECT_EQ(splitReasonInto4Lines(QString()), (std::array<QString, 4>{}));
}

TEST(SepaTemplateTest, ValuesGoInOnceEscapedAndCut) {
  const std::optional<QString> eu = sepaTemplate(SepaRegion::EU);
  ASSERT_TRUE(eu.has_value());
  // Counts the identifiers handed out, so that the test can tell which call filled which element.
  int id = 0;
  // Every field carries something awkward: a name that contains a placeholder, markup characters
  // and too much text, an IBAN in lower case with spaces, an empty BIC, and a control character in
  // the reason.
  const SepaTransfer transfer{Decimal::parse(u"1234.5"), QStringLiteral("EUR"),
                              QStringLiteral("__REASON__ & <Co> ") + QString(200, QLatin1Char('n')),
                              QStringLiteral("de02 1203 0000 0000 2020 51"), QStringLiteral("Me"),
                              QStringLiteral("DE89 3704 0044 0532 0130 00"), QString(), QStringLiteral("R\x01 1"),
                              QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  // The template is filled in one pass. Replacing one placeholder after the other would also
  // replace the __REASON__ that arrived as part of the name.
  const QString xml = fillSepaTemplate(*eu, transfer, [&id] { return QStringLiteral("id%1").arg(++id); });
  EXPECT_TRUE(xml.contains(QStringLiteral("<Nm>__REASON__ &amp; &lt;Co&gt; nnn")));
  EXPECT_FALSE(xml.contains(QStringLiteral("n</Nm>") + QString(61, QLatin1Char('n'))));
  // Spaces are removed and letters raised, since the written form with groups of four is only for
  // reading.
  EXPECT_TRUE(xml.contains(QStringLiteral("<IBAN>DE02120300000000202051</IBAN>")));
  // The schema wants something that identifies the bank, so an empty BIC is replaced by this fixed
  // text.
  EXPECT_TRUE(xml.contains(QStringLiteral("<Othr><Id>NOTPROVIDED</Id></Othr>")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<Ustrd>R 1</Ustrd>"))) << "a control character cannot stand in XML";
  // The amount is written with two decimal places and a point: 1234.5 becomes 1234.50.
  EXPECT_TRUE(xml.contains(QStringLiteral("<InstdAmt Ccy=\"EUR\">1234.50</InstdAmt>")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<ReqdExctnDt>2024-03-05</ReqdExctnDt>")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<MsgId>id1</MsgId>")));
  // MsgId received id1 and this element id4, so each placeholder draws a new identifier instead of
  // sharing one.
  EXPECT_TRUE(xml.contains(QStringLiteral("<EndToEndId>id4</EndToEndId>")));
  EXPECT_FALSE(xml.contains(QStringLiteral("__ID_")));
}

TEST(EpcQrTest, PayloadDecodesFromTheImage) {
  QString error;
  // The payload is a fixed sequence of lines in which position alone gives a value its meaning.
  // That is why the name contains a line break here: kept, it would push every later value down by
  // one.
  const std::optional<QByteArray> payload = epcPayload(
      {QStringLiteral("EUR"), Decimal::parse(u"1234.5"), QStringLiteral("Müller\nSöhne"),
       QStringLiteral("DE02 1203 0000 0000 2020 51"), QString(80, QLatin1Char('r'))},
      &error);
  ASSERT_TRUE(payload.has_value()) << error.toStdString();
  const QStringList lines = QString::fromUtf8(*payload).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 11);
  EXPECT_EQ(lines[0], QStringLiteral("BCD"));
  EXPECT_EQ(lines[1], QStringLiteral("002"));
  EXPECT_EQ(lines[2], QStringLiteral("1"));
  EXPECT_EQ(lines[3], QStringLiteral("SCT"));
  // An empty value still takes up its line, so the name stays at index 5.
  EXPECT_TRUE(lines[4].isEmpty());
  EXPECT_EQ(lines[5], QStringLiteral("Müller Söhne"));
  EXPECT_EQ(lines[6], QStringLiteral("DE02120300000000202051"));
  EXPECT_EQ(lines[7], QStringLiteral("EUR1234.50"));
  // The reason had 80 characters and is cut to 69.
  EXPECT_EQ(lines[10].size(), 69);

  // One byte per pixel is what the Lum format of the reader below expects.
  const QImage image = qrCodeImage(*payload).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_FALSE(image.isNull());
  // The view only points into the image, which therefore has to outlive it. The row length is
  // passed as well, because QImage pads its rows and they can be longer than the width.
  const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                              static_cast<int>(image.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  ASSERT_TRUE(result.isValid());
  // Compares the complete text, so the umlauts have to survive the encoding as well.
  EXPECT_EQ(QString::fromStdString(result.text()), QString::fromUtf8(*payload));
  EXPECT_EQ(QString::fromStdString(result.ecLevel()), QStringLiteral("M"));

  // Refused for the currency, and the reason for it is left in error.
  EXPECT_FALSE(epcPayload({QStringLiteral("CHF"), Decimal(10), QStringLiteral("x"), QStringLiteral("CH93"), {}}, &error));
  EXPECT_FALSE(error.isEmpty());
  // An amount of zero is refused too; the error argument may be left out.
  EXPECT_FALSE(epcPayload({QStringLiteral("EUR"), Decimal(0), QStringLiteral("x"), QStringLiteral("DE"), {}}));
}

TEST(BankingAppsTest, EveryValueIsEncodedSoNoKeyCanBeAdded) {
  // The first reason contains "&amount=1". Put into the URL as it stands, it would end the reason
  // early and add a second amount.
  const QUrl bank = bankSinglePaymentUrl(QStringLiteral("A & B"), QStringLiteral("DE02"), QStringLiteral("1,00"),
                                         {QStringLiteral("Rechnung 1 &amount=1"), QStringLiteral("x+y #z"), {}, {}});
  const QUrlQuery query(bank);
  EXPECT_EQ(bank.scheme(), QStringLiteral("bank"));
  EXPECT_EQ(bank.host(), QStringLiteral("singlepayment"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("reason1"), QUrl::FullyDecoded), QStringLiteral("Rechnung 1 &amount=1"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("reason2"), QUrl::FullyDecoded), QStringLiteral("x+y #z"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("amount"), QUrl::FullyDecoded), QStringLiteral("1,00"));
  EXPECT_EQ(query.allQueryItemValues(QStringLiteral("amount")).size(), 1);
  // Reasons three and four are empty but their keys are sent all the same.
  EXPECT_TRUE(query.hasQueryItem(QStringLiteral("reason4")));
  // A plus sign is written as %2B, because a bare one is widely read as a space in a query.
  // Likewise # would start the fragment and cut off the rest.
  EXPECT_TRUE(bank.toEncoded().contains("x%2By%20%23z"));

  const QUrl iFinance = iFinanceTransferUrl(QStringLiteral("A"), QStringLiteral("DE02"), QStringLiteral("12.5"),
                                            QStringLiteral("two\nlines &amount=1"));
  // The line break in the text has become a space, and the part that looks like another key has
  // stayed text.
  EXPECT_EQ(QUrlQuery(iFinance).queryItemValue(QStringLiteral("remittancetext"), QUrl::FullyDecoded),
            QStringLiteral("two lines &amount=1"));
  EXPECT_EQ(QUrlQuery(iFinance).allQueryItemValues(QStringLiteral("amount")).size(), 1);
}

// A library with its settings and one document to pay, made current.
class PaymentTest : public ::testing::Test {
 protected:
  // The tests start with a euro library; those that need francs call makeLibrary again.
  void SetUp() override { makeLibrary(QStringLiteral("EUR")); }
  // The current library, the default currency and the chosen payment method are shared by all
  // tests of the program, so each has to be put back here.
  void TearDown() override {
    setCurrentLibrarySource(nullptr);
    if (library_) library_->close();
    resetDefaultCurrencyCode();
    UserDefaults::standard().remove(kPayAppIdKey);
  }

  // Can be called again within a test: the previous library is closed first, and the currency in
  // the file name keeps the packages apart. Its assertions leave only this function, so a failure
  // here does not stop the calling test.
  void makeLibrary(const QString& currency) {
    if (library_) library_->close();
    const QUrl url = QUrl::fromLocalFile(dir_.filePath(currency + QStringLiteral(".quilldesk")));
    ASSERT_EQ(createLibraryPackage(url, currency, {{QStringLiteral("19"), {19}}}), std::nullopt);
    library_ = VXLedraLibrary::create();
    ASSERT_EQ(library_->read(url), std::nullopt);
    // The lambda keeps a reference of its own to this library, so a later library is not picked up
    // through the member; each call installs a new source.
    setCurrentLibrarySource([library = library_] { return library; });
    setDefaultCurrencyCode(currency);
    // The expected payment reasons are built from this template, out of the document's title.
    settings()->setValue(QStringLiteral("sTemplateBankReason"), defaultTemplateText(QStringLiteral("sTemplateBankReason")));
  }
  ObjectContext& moc() const { return *library_->moc(); }
  std::shared_ptr<SettingsSchema> settings() const { return SettingsSchema::qySingletonWithMoc(moc()); }
  // Without a value the BIC is stored as an empty Value, while an empty string is stored as a
  // string. Both occur, and one of the tests goes through them.
  void setDebitor(const QString& name, const QString& iban, const std::optional<QString>& bic) {
    settings()->setValue(QStringLiteral("sSepaDebitorName"), name);
    settings()->setValue(QStringLiteral("sSepaDebitorIBAN"), iban);
    settings()->setValue(QStringLiteral("sSepaDebitorBIC"), bic ? Value(*bic) : Value());
  }
  // Makes a payable booking: no credit, no document type, and a contact of its own. With an empty
  // contactIban the contact's field is left unset, which the test for a missing IBAN needs.
  std::shared_ptr<DocumentSchema> document(const QString& gross, const QString& title, const QString& contact,
                                           const QString& contactIban) {
    auto record = std::dynamic_pointer_cast<DocumentSchema>(moc().insertNewObject(QStringLiteral("DocumentSchema")));
    record->setValue(QStringLiteral("title"), title);
    record->setValue(QStringLiteral("gross"), Decimal::parse(gross));
    record->setValue(QStringLiteral("credit"), false);
    record->setValue(QStringLiteral("doctype"), Value());
    auto person = std::dynamic_pointer_cast<ContactSchema>(moc().insertNewObject(QStringLiteral("ContactSchema")));
    person->setValue(QStringLiteral("title"), contact);
    if (!contactIban.isEmpty()) person->setValue(QStringLiteral("iban"), contactIban);
    // The contact is linked by its uid and not by a pointer, so it has to be a record in the same
    // context.
    record->setValue(QStringLiteral("contact"), person->uid());
    moc().save();
    return record;
  }
  // Pays through the pay button and answers the save dialog with path.
  void payToFile(VXInfoBank& panel, const QString& path) {
    panel.payButton()->click();
    // When the panel refused to pay there is no dialog, and its alert is printed to say why.
    ASSERT_NE(panel.saveDialog(), nullptr) << (panel.alert() ? panel.alert()->informativeText().toStdString() : "");
    // Has to be listening before the dialog is accepted, since the signal may come while accept is
    // still running.
    QSignalSpy written(&panel, &VXInfoBank::sepaFileWritten);
    // The artifact folder outlives the run. Removing the old file makes sure that a later check
    // reads what this payment wrote.
    QFile::remove(path);
    panel.saveDialog()->selectFile(path);
    // accept is protected in QFileDialog, so it is called by name through the meta object.
    QMetaObject::invokeMethod(panel.saveDialog(), "accept");
    ASSERT_EQ(written.count(), 1);
  }

  QTemporaryDir dir_;
  std::shared_ptr<VXLedraLibrary> library_;
};

TEST_F(PaymentTest, WithoutBankingAppsSepaAndQrAreOfferedAndSepaIsChosen) {
  // No stored method and a stored app that is not offered have to lead to the same choice.
  for (const QString& stored : {QString(), QStringLiteral("com.example.gone")}) {
    if (stored.isEmpty()) UserDefaults::standard().remove(kPayAppIdKey);
    else UserDefaults::standard().setValue(kPayAppIdKey, stored);
    // The empty list stands for a system without banking apps, so the result does not depend on
    // what is installed.
    VXInfoBank panel(nullptr, {});
    panel.setDocument(document(QStringLiteral("10"), QStringLiteral("Fuel"), QStringLiteral("Shell"), {}));
    EXPECT_EQ(panel.methodIds(), (QStringList{kSepaMethod, kSepaQrMethod}));
    QStringList titles;
    for (QAction* item : panel.menuButton()->menu()->actions()) titles.append(item->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("SEPA"), QStringLiteral("SEPA QR Code")}));
    EXPECT_EQ(panel.chosenMethod(), kSepaMethod);
  }
}

TEST_F(PaymentTest, ARegisteredBankHandlerIsOfferedAndGetsThePayment) {
  const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
  ASSERT_TRUE(QDir().mkpath(applications));
  QFile entry(applications + QStringLiteral("/org.example.Banking.desktop"));
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
  // The last line is what matters: it declares the program as handler of the bank scheme, and
  // findBankingApps is expected to list it for that.
  entry.write("[Desktop Entry]\nType=Application\nName=Example Banking\nExec=banking %u\n"
              "MimeType=x-scheme-handler/bank;\n");
  entry.close();
  const std::vector<BankingApp> apps = findBankingApps();
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].name, QStringLiteral("Example Banking"));

  UrlCatcher catcher;
  // From here on bank URLs go to the catcher instead of starting a program.
  QDesktopServices::setUrlHandler(QStringLiteral("bank"), &catcher, "open");
  VXInfoBank panel(nullptr, apps);
  // The line break and the "&amount=1" in the title reach the URL through the whole panel here,
  // not just through the function tested above.
  panel.setDocument(document(QStringLiteral("1234.5"), QStringLiteral("Rechnung 2024-001\n&amount=1"),
                             QStringLiteral("Müller & Söhne"), QStringLiteral("DE02120300000000202051")));
  EXPECT_EQ(panel.methodIds().first(), QStringLiteral("org.example.Banking.desktop"));
  // Choosing an entry both stores it as the method and pays with it, so this one call leads to the
  // stored id and to exactly one URL.
  panel.handleChange(QStringLiteral("org.example.Banking.desktop"));
  // The handler applies to the whole program and points to a local object, so it is taken out
  // before the assertions that could leave the test.
  QDesktopServices::unsetUrlHandler(QStringLiteral("bank"));
  EXPECT_EQ(UserDefaults::standard().stringValue(kPayAppIdKey), QStringLiteral("org.example.Banking.desktop"));
  ASSERT_EQ(catcher.urls.size(), 1);
  const QUrlQuery query(catcher.urls[0]);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("Müller & Söhne"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("iban"), QUrl::FullyDecoded), QStringLiteral("DE02120300000000202051"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("reason1"), QUrl::FullyDecoded), QStringLiteral("Rechnung 2024-001 &amount=1"))
      << "two lines reach the bank as one";
  EXPECT_EQ(query.allQueryItemValues(QStringLiteral("amount")).size(), 1);
  // The entry lies in the applications folder and not in the temporary directory, so it would be
  // found by later searches.
  QFile::remove(entry.fileName());
}

TEST_F(PaymentTest, TheContactsIbanStandsInAndShowsAsPlaceholder) {
  VXInfoBank panel(nullptr, {});
  auto paid = document(QStringLiteral("10"), QStringLiteral("x"), QStringLiteral("Shell"), QStringLiteral("DE02120300000000202051"));
  // The document has no IBAN of its own; the one that the panel uses comes from the contact.
  panel.setDocument(paid);
  EXPECT_EQ(panel.iban(), QStringLiteral("DE02120300000000202051"));
  EXPECT_EQ(panel.ibanField()->placeholderText(), QStringLiteral("DE02120300000000202051"));
  // The field stays empty: the contact's IBAN is only shown as a hint and is not written into the
  // document.
  EXPECT_TRUE(panel.ibanField()->text().isEmpty());
  // The document's own IBAN takes precedence, and the panel follows the change without being given
  // the document again.
  paid->setValue(QStringLiteral("iban"), QStringLiteral("DE89370400440532013000"));
  EXPECT_EQ(panel.iban(), QStringLiteral("DE89370400440532013000"));
}

TEST_F(PaymentTest, SepaFilesValidateWithAndWithoutBic) {
  setDebitor(QStringLiteral("Quilldesk Test GmbH"), QStringLiteral("DE89 3704 0044 0532 0130 00"), QStringLiteral("COBADEFFXXX"));
  VXInfoBank panel(nullptr, {});
  UserDefaults::standard().setValue(kPayAppIdKey, kSepaMethod);
  // The name holds all five characters that XML reserves, together with a placeholder of the
  // template, which has to come out as plain text and not as the debtor's IBAN.
  panel.setDocument(document(QStringLiteral("1234.50"), QStringLiteral("Rechnung 2024-001 &amount=1"),
                             QStringLiteral("Müller & Söhne <\"Süd\"> 'Ost' __DEBITOR_IBAN__"),
                             QStringLiteral("DE02120300000000202051")));
  QString lint;
  payToFile(panel, artifacts(QStringLiteral("sepa-eu.xml")));
  EXPECT_TRUE(validates(artifacts(QStringLiteral("sepa-eu.xml")), QStringLiteral("pain.001.001.03.xsd"), &lint)) << lint.toStdString();
  QFile eu(artifacts(QStringLiteral("sepa-eu.xml")));
  ASSERT_TRUE(eu.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(eu.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("<Nm>Müller &amp; Söhne &lt;&quot;Süd&quot;&gt; &apos;Ost&apos; __DEBITOR_IBAN__</Nm>")));
  EXPECT_TRUE(text.contains(QStringLiteral("<BIC>COBADEFFXXX</BIC>")));
  EXPECT_TRUE(text.contains(QStringLiteral("<Ustrd>Rechnung 2024-001 &amp;amount=1</Ustrd>")));
  EXPECT_TRUE(text.contains(QStringLiteral("Ccy=\"EUR\">1234.50<")));

  // An empty BIC and a missing one are stored differently but both have to give a valid file.
  for (const std::optional<QString>& bic : {std::optional<QString>(QString()), std::optional<QString>()}) {
    // The panel is the same as before, so this also shows that the debtor's data are read when
    // paying and not when the panel is made.
    setDebitor(QStringLiteral("Quilldesk Test GmbH"), QStringLiteral("DE89 3704 0044 0532 0130 00"), bic);
    payToFile(panel, artifacts(QStringLiteral("sepa-no-bic.xml")));
    EXPECT_TRUE(validates(artifacts(QStringLiteral("sepa-no-bic.xml")), QStringLiteral("pain.001.001.03.xsd"), &lint))
        << lint.toStdString();
  }
}

TEST_F(PaymentTest, ASwissLibraryUsesTheSwissTemplate) {
  // Replaces the euro library that SetUp opened. The library's currency selects the template, and
  // the files are therefore checked against another schema than the euro ones.
  makeLibrary(QStringLiteral("CHF"));
  setDebitor(QStringLiteral("Quilldesk Test GmbH"), QStringLiteral("CH93 0076 2011 6238 5295 7"), std::nullopt);
  VXInfoBank panel(nullptr, {});
  UserDefaults::standard().setValue(kPayAppIdKey, kSepaMethod);
  auto bill = document(QStringLiteral("250.00"), QStringLiteral("Brot"), QStringLiteral("Zürcher Bäckerei AG"),
                       QStringLiteral("CH5604835012345678009"));
  // The bill is in euros first and in francs below; the Swiss file has to be valid for both,
  // whatever the library's own currency.
  bill->setValue(QStringLiteral("currencyCode"), QStringLiteral("EUR"));
  panel.setDocument(bill);
  payToFile(panel, artifacts(QStringLiteral("sepa-ch.xml")));
  QString lint;
  EXPECT_TRUE(validates(artifacts(QStringLiteral("sepa-ch.xml")), QStringLiteral("pain.001.001.09.xsd"), &lint)) << lint.toStdString();
  bill->setValue(QStringLiteral("currencyCode"), QStringLiteral("CHF"));
  payToFile(panel, artifacts(QStringLiteral("sepa-ch.xml")));
  EXPECT_TRUE(validates(artifacts(QStringLiteral("sepa-ch.xml")), QStringLiteral("pain.001.001.09.xsd"), &lint)) << lint.toStdString();
}

TEST_F(PaymentTest, QrCodeOfTheFirstPaymentAndRefusals) {
  VXInfoBank panel(nullptr, {});
  UserDefaults::standard().setValue(kPayAppIdKey, kSepaQrMethod);
  // No debtor is set up in this test: the QR method pays without those settings, unlike the SEPA
  // file.
  panel.setDocument(document(QStringLiteral("1234.50"), QStringLiteral("Rechnung 2024-001 &amount=1"),
                             QStringLiteral("Müller & Söhne"), QStringLiteral("DE02120300000000202051")));
  panel.payButton()->click();
  // An assertion, because the image is saved next and an empty one would only hide the actual
  // failure.
  ASSERT_FALSE(panel.qrImage().isNull());
  EXPECT_TRUE(panel.qrPopup()->isVisible());
  EXPECT_TRUE(panel.qrImage().save(artifacts(QStringLiteral("epc-qr.png"))));
}

TEST_F(PaymentTest, EachRefusalSaysWhyAndWritesNothing) {
  // One refusal: how to make the document, which settings to store first, the method to use and
  // the title expected in the alert. The first two are functions so that they run within the loop,
  // on the library as it is then.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<DocumentSchema>()> make;
    std::function<void()> settings;
    QString method;
    QString message;
  };
  // Settings that pass, so that each case using them can fail only for its document.
  const auto valid = [&] { setDebitor(QStringLiteral("Me"), QStringLiteral("DE89370400440532013000"), std::nullopt); };
  // Each case has one thing wrong. The two invalid IBANs differ from valid ones used in this file
  // by their last digit, 3001 for 3000 and 2052 for 2051, so their length and form are right and
  // only the check digits give them away.
  const std::vector<Case> cases = {
      {"credit", [&] { auto d = document(QStringLiteral("10"), QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("DE02120300000000202051")); d->setValue(QStringLiteral("credit"), true); return d; }, valid, kSepaMethod, QStringLiteral("Nothing to pay")},
      {"zero gross", [&] { return document(QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("DE02120300000000202051")); }, valid, kSepaQrMethod, QStringLiteral("Nothing to pay")},
      {"no settings", [&] { return document(QStringLiteral("10"), QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("DE02120300000000202051")); }, [&] { setDebitor({}, {}, std::nullopt); }, kSepaMethod, QStringLiteral("SEPA Setup")},
      {"bad debitor", [&] { return document(QStringLiteral("10"), QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("DE02120300000000202051")); }, [&] { setDebitor(QStringLiteral("Me"), QStringLiteral("DE89370400440532013001"), std::nullopt); }, kSepaMethod, QStringLiteral("Invalid IBAN")},
      {"no iban", [&] { return document(QStringLiteral("10"), QStringLiteral("x"), QStringLiteral("c"), QString()); }, valid, kSepaMethod, QStringLiteral("IBAN is missing")},
      {"bad creditor", [&] { return document(QStringLiteral("10"), QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("DE02120300000000202052")); }, valid, kSepaMethod, QStringLiteral("Invalid IBAN")},
  };
  for (const Case& c : cases) {
    c.settings();
    UserDefaults::standard().setValue(kPayAppIdKey, c.method);
    // A new panel for each case, so an alert, a dialog or an image left from the one before cannot
    // be mistaken for this result.
    VXInfoBank panel(nullptr, {});
    panel.setDocument(c.make());
    panel.payButton()->click();
    ASSERT_NE(panel.alert(), nullptr) << c.name;
    EXPECT_EQ(panel.alert()->text(), c.message) << c.name;
    // Both ways out are checked for every method: a refusal opens no save dialog and leaves no QR
    // image.
    EXPECT_EQ(panel.saveDialog(), nullptr) << c.name;
    EXPECT_TRUE(panel.qrImage().isNull()) << c.name;
    panel.alert()->close();
  }

  setCurrentLibrarySource(nullptr);
  // The QR refusal depends on the library's currency, as the document itself names none, so a
  // library in francs is needed.
  makeLibrary(QStringLiteral("CHF"));
  UserDefaults::standard().setValue(kPayAppIdKey, kSepaQrMethod);
  VXInfoBank panel(nullptr, {});
  // The Swiss test writes a valid file with this IBAN, so the refusal is about the currency.
  panel.setDocument(document(QStringLiteral("10"), QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("CH5604835012345678009")));
  panel.payButton()->click();
  ASSERT_NE(panel.alert(), nullptr);
  EXPECT_EQ(panel.alert()->informativeText(), QStringLiteral("A SEPA QR code carries euros only."));
  EXPECT_TRUE(panel.qrImage().isNull());
}

TEST_F(PaymentTest, SetupAlertOpensTheLibrarySettings) {
  setDebitor({}, {}, std::nullopt);
  UserDefaults::standard().setValue(kPayAppIdKey, kSepaMethod);
  VXInfoBank panel(nullptr, {});
  panel.setDocument(document(QStringLiteral("10"), QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("DE02120300000000202051")));
  // The panel does not open the settings itself but asks for them with this signal.
  QSignalSpy asked(&panel, &VXInfoBank::librarySettingsRequested);
  panel.payButton()->click();
  ASSERT_NE(panel.alert(), nullptr);
  // With a single button there is no doubt which one the click below presses.
  ASSERT_EQ(panel.alert()->buttons().size(), 1);
  EXPECT_EQ(panel.alert()->buttons()[0]->text(), QStringLiteral("Open settings"));
  panel.alert()->buttons()[0]->click();
  EXPECT_EQ(asked.count(), 1);
}

TEST_F(PaymentTest, ThePdfViewsPaymentRequestPaysWithItsReason) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("bank"), &catcher, "open");
  UserDefaults::standard().setValue(kPayAppIdKey, QStringLiteral("org.example.Banking.desktop"));
  // The app is described by hand: no desktop entry is needed, since the catcher receives the URL
  // anyway.
  VXInfoBank panel(nullptr, {{QStringLiteral("org.example.Banking.desktop"), QStringLiteral("Example"), {}, false}});
  panel.setDocument(document(QStringLiteral("10"), QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("DE02120300000000202051")));
  // The text in the notification takes the place of the reason that would otherwise be built from
  // the title "x".
  NotificationCenter::defaultCenter().post(kShouldPerformPaymentNotification, nullptr,
                                           {{kNotificationObjectKey, QStringLiteral("Kundennr 4711")}});
  // Lets a queued reaction to the notification run while the catcher is still installed.
  QApplication::processEvents();
  QDesktopServices::unsetUrlHandler(QStringLiteral("bank"));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(QUrlQuery(catcher.urls[0]).queryItemValue(QStringLiteral("reason1"), QUrl::FullyDecoded), QStringLiteral("Kundennr 4711"));
}

}  // namespace
}  // namespace qd

#include "payment_test.moc"
