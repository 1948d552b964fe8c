/*
 * Drives the library settings form and its single panes with simulated keys, clicks and picker
 * signals, then reads the settings record, the context's unsaved state and the collected changes
 * to see what was stored. Writes through set() and writeAsSync() go the other way and check that
 * an open pane follows the record. Some controls save at once while others leave the change
 * pending, and the tests pin down which. Further tests follow a setting to where it takes effect:
 * the main view, the info panels, the sidebar and a SEPA payment file.
 */
#include <gtest/gtest.h>

#include "library_window_opening.h"
#include "settings_library_fixture.h"

#include "foundation/logger.h"
#include "import/sources/vx_settings_tracked_folders.h"
#include "inspector/panels/info_panel_names.h"
#include "inspector/panels/info_panel_registry.h"
#include "inspector/payment/vx_info_bank.h"
#include "library/library_sync_engine.h"
#include "library/window/library_window_document.h"
#include "library/window/vx_ledra_window_controller.h"
#include "library/window/vx_library_window.h"
#include "model/record_lookup.h"
#include "model/schema_classes.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "settings/library/currency_settings_view.h"
#include "settings/library/features_settings_view.h"
#include "settings/library/general_settings_view.h"
#include "settings/library/library_settings_view_controller.h"
#include "settings/library/observed_folders_settings_view.h"
#include "settings/library/properties_settings_view.h"
#include "settings/library/sepa_settings_view.h"
#include "settings/library/tax_rates_settings_view.h"
#include "sync/local_change_collector.h"
#include "uikit/tax_rate_capsule_row.h"
#include "window/main_view_controller.h"
#include "window/sidebar/sidebar_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace qd {
namespace {

// The value is JSON text held as bytes, one entry per rate under the rate's own text, such as
// {"7.5":{"rate":7.5}}.
const QString kTaxRatesKey = QStringLiteral("sTaxRatesJson");

// Panes are built on library_ and share its settings record, which the helpers change and read
// directly. A test can therefore compare what a control shows with what is stored, without going
// through the pane.
class LibrarySettingsTest : public testing::SettingsLibraryTest {
 protected:
  // The form as the window opens it.
  std::unique_ptr<LibrarySettingsViewController> openForm() {
    // Opening is itself an action with effects: it makes a missing settings record, so a caller
    // may open a form and drop the result.
    auto controller = std::make_unique<LibrarySettingsViewController>();
    controller->view();
    return controller;
  }
  // Processing the pending changes sends the notification at once, so a pane that is already open
  // shows the new value when set() returns.
  void set(const QString& key, const Value& value) {
    settings()->setValue(key, value);
    moc().processPendingChanges();
  }
  // Gives the raw bytes, so comparisons also fix the order of the keys and the way numbers are
  // written.
  QByteArray storedTaxRates() { return settings()->value(kTaxRatesKey).toBytes(); }
  // Types text into the field and presses Return.
  static void type(QLineEdit* field, const QString& text) {
    // Keys are sent one by one, as a user types, because setText() would not raise the signals for
    // edited text. Events are processed at the end so that work queued by Return is done before
    // the caller looks.
    field->clear();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
  }
  static void saveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(QUILLDESK_ARTIFACTS);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name));
  }
};

TEST_F(LibrarySettingsTest, TheToggleSwapsFormAndListAndEachOpeningIsANewForm) {
  VXMainViewController main;
  main.view()->resize(1000, 700);
  main.view()->show();
  ASSERT_FALSE(main.isLibrarySettingsActive());
  main.doShowLibrarySettings(nullptr);
  ASSERT_TRUE(main.isLibrarySettingsActive());
  auto* first = qobject_cast<LibrarySettingsViewController*>(main.treeController()->destinationViewController());
  ASSERT_TRUE(first && first->form());
  EXPECT_TRUE(first->form()->isVisibleTo(main.view()));

  main.doShowLibrarySettings(nullptr);
  EXPECT_FALSE(main.isLibrarySettingsActive());
  // The cast gives null for a controller of another class, so this also holds when the list's
  // controller has taken the place.
  EXPECT_FALSE(qobject_cast<LibrarySettingsViewController*>(main.treeController()->destinationViewController()));

  // Changed while no form is shown: the next opening must read the record again, and a form kept
  // from before could still show the old choice.
  settings()->setQyJournal(3);
  main.doShowLibrarySettings(nullptr);
  auto* second = qobject_cast<LibrarySettingsViewController*>(main.treeController()->destinationViewController());
  ASSERT_TRUE(second && second->form());
  EXPECT_TRUE(second->form()->general()->journalButton(3)->isChecked());
}

// File > Library Settings... of a library window toggles the form in its main view; the payment
// panel's request opens it, and the library closes with the form still shown.
TEST(LibrarySettingsMenu, TheFileMenuCommandAndThePaymentPanelShowTheFormInTheWindow) {
  // Installed before the window is opened, so that the window gets this class as its main view;
  // the cast below depends on it.
  VXMainViewController::install();
  QTemporaryDir dir;
  LibraryWindowApp app;
  ASSERT_TRUE(testing::openNewLibraryWindow(app, dir.filePath(QStringLiteral("Books.quilldesk"))));
  VXLedraWindowController* controller = app.document()->windowController();
  auto* main = qobject_cast<VXMainViewController*>(controller->mainViewController());
  ASSERT_TRUE(main);
  controller->libraryWindow()->show();
  // The action is found by its object name and triggered directly, which runs the command without
  // opening the menu.
  QAction* command = controller->libraryWindow()->menuBar()->findChild<QAction*>(QStringLiteral("doShowLibrarySettings"));
  ASSERT_TRUE(command);
  command->trigger();
  EXPECT_TRUE(main->isLibrarySettingsActive());
  command->trigger();
  EXPECT_FALSE(main->isLibrarySettingsActive());

  // The payment panel's "Open settings" asks for the same form in its window.
  const InfoPanelClass* bankClass = infoPanelClass(QStringLiteral("VXInfoBank"));
  ASSERT_TRUE(bankClass);
  std::unique_ptr<VXViewController> bank = bankClass->make();
  // The panel has to stand inside the window, since its request is meant for the window that
  // contains it.
  bank->view()->setParent(controller->libraryWindow()->centralWidget());
  Q_EMIT static_cast<VXInfoBank&>(*bank).librarySettingsRequested();
  EXPECT_FALSE(main->isLibrarySettingsActive());  // on the next turn, not inside the panel's call
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->isLibrarySettingsActive(); }, 2000));
  // The panel goes before the window: its view is now a child of the central widget, and Qt
  // deletes children together with their parent.
  bank.reset();
  testing::closeLibraryWindow(app);
}

TEST_F(LibrarySettingsTest, AMissingSettingsRecordIsMadeOnceAndSaved) {
  // The record is only marked as deleted and stays in the store. The count below leaves marked
  // records out, so the library looks as if it had no settings.
  settings()->setValue(QStringLiteral("deleted_"), Value(true));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  const auto live = [&] {
    return qyCount(moc(), QLatin1String(SettingsSchema::kEntityName),
                   Predicate::format(QStringLiteral("deleted_ == NO")));
  };
  ASSERT_EQ(live(), 0);
  openForm();
  EXPECT_EQ(live(), 1);
  // No pending changes means that opening the form also saved the new record; the second opening
  // then finds it and adds none.
  EXPECT_FALSE(moc().hasChanges());
  const std::shared_ptr<SettingsSchema> made = settings();
  EXPECT_EQ(made->uid(), QLatin1String(SettingsSchema::kSharedUid));
  EXPECT_EQ(made->value(QStringLiteral("title")).toString(), QLatin1String(SettingsSchema::kSharedTitle));
  openForm();
  EXPECT_EQ(live(), 1);
}

TEST_F(LibrarySettingsTest, TypedRatesAreStoredUnderTheirKeysAndWhatIsNoRateStays) {
  set(kTaxRatesKey, QByteArray("{}"));
  TaxRatesSettingsView pane(library_);
  QLineEdit* field = pane.capsules()->newTaxRateField();
  type(field, QStringLiteral("19"));
  // Decimal comma and percent sign are accepted on input, but the stored key uses a point: "7,5%"
  // becomes 7.5.
  type(field, QStringLiteral("7,5%"));
  // The two orders differ on purpose: stored keys sort as text, with "19" before "7.5", while the
  // capsules sort by number, with 7.5 before 19.
  EXPECT_EQ(storedTaxRates(), QByteArray(R"({"19":{"rate":19},"7.5":{"rate":7.5}})"));
  EXPECT_EQ(pane.capsules()->capsuleTexts(), (QStringList{QStringLiteral("7.5\u2009%"), QStringLiteral("19\u2009%")}));
  EXPECT_TRUE(field->text().isEmpty());
  // "19,0" is the same number as 19 and leads to the same key, so no second capsule appears.
  type(field, QStringLiteral("19,0"));
  EXPECT_EQ(pane.capsules()->capsuleTexts().size(), 2);
  // Zero, a rate above 100 and text without a number are turned down by Return and by the button
  // alike. The input stays in the field, so the user can correct it.
  for (const QString& refused : {QStringLiteral("0"), QStringLiteral("101"), QStringLiteral("abc")}) {
    const int changes = countLocalChanges([&] {
      type(field, refused);
      pane.capsules()->addButton()->click();
    });
    EXPECT_EQ(changes, 0) << refused.toStdString();
    EXPECT_EQ(field->text(), refused);
  }
  EXPECT_EQ(storedTaxRates(), QByteArray(R"({"19":{"rate":19},"7.5":{"rate":7.5}})"));
}

TEST_F(LibrarySettingsTest, RatesShowByRateAndRemovingTheLastStoresAnEmptyTable) {
  set(kTaxRatesKey, QByteArray(R"({"10":{"rate":10},"19":{"rate":19},"5.5":{"rate":5.5},"7":{"rate":7}})"));
  TaxRatesSettingsView pane(library_);
  // Stored as "10", "19", "5.5", "7" in text order, shown by value as 5.5, 7, 10, 19.
  EXPECT_EQ(pane.capsules()->capsuleTexts(),
            (QStringList{QStringLiteral("5.5\u2009%"), QStringLiteral("7\u2009%"), QStringLiteral("10\u2009%"),
                         QStringLiteral("19\u2009%")}));
  set(kTaxRatesKey, QByteArray(R"({"19":{"rate":19}})"));
  ASSERT_EQ(pane.capsules()->capsuleTexts().size(), 1);
  pane.capsules()->removeButton(QStringLiteral("19"))->click();
  QApplication::processEvents();
  // Removing the last rate leaves an empty JSON object, not a missing value.
  EXPECT_EQ(storedTaxRates(), QByteArray("{}"));
  pane.removeTaxRate(QStringLiteral("7"));  // gone meanwhile: still rewritten
  EXPECT_EQ(storedTaxRates(), QByteArray("{}"));
}

TEST_F(LibrarySettingsTest, UnreadableRatesAreKeptUntilTheUserReplacesThem) {
  // The JSON breaks off in the middle of an entry, so it cannot be parsed.
  const QByteArray broken("{\"19\": {\"rate\": ");
  set(kTaxRatesKey, broken);
  TaxRatesSettingsView pane(library_);
  // isVisible() is false for a child of a hidden widget, so the pane must be shown before the
  // warning can be checked.
  pane.show();
  EXPECT_TRUE(pane.unreadableWarning()->isVisible());
  EXPECT_FALSE(pane.capsules()->newTaxRateField()->isEnabled());
  EXPECT_FALSE(pane.capsules()->addButton()->isEnabled());
  // Called directly, because the disabled controls would not pass on a click. The methods
  // themselves must also leave the unreadable text alone.
  pane.addTaxRate();
  pane.removeTaxRate(QStringLiteral("19"));
  EXPECT_EQ(storedTaxRates(), broken);

  QTest::mouseClick(pane.replaceButton(), Qt::LeftButton);
  EXPECT_TRUE(pane.capsules()->newTaxRateField()->isEnabled());
  EXPECT_EQ(storedTaxRates(), broken);  // only the first rate replaces the text
  type(pane.capsules()->newTaxRateField(), QStringLiteral("7"));
  EXPECT_EQ(storedTaxRates(), QByteArray(R"({"7":{"rate":7}})"));
  EXPECT_FALSE(pane.unreadableWarning()->isVisible());
}

TEST_F(LibrarySettingsTest, TheOpenFormFollowsSyncWithoutWritingBack) {
  auto form = openForm();
  LibrarySettingsView* view = form->form();
  // A form that stored its controls again while refreshing them would create local changes here,
  // and sync would send the values back out. The count must therefore be 0.
  const int changes = countLocalChanges([&] {
    writeAsSync(QStringLiteral("sJournalViewPerYear"), Value(int64_t(6)));
    writeAsSync(QStringLiteral("sSepaDebitorName"), Value(QStringLiteral("Jane Doe")));
    writeAsSync(QStringLiteral("sShowTag"), Value(false));
    writeAsSync(kTaxRatesKey, Value(QByteArray(R"({"16":{"rate":16}})")));
  });
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(view->general()->journalButton(6)->isChecked());
  EXPECT_EQ(view->sepa()->nameField()->text(), QStringLiteral("Jane Doe"));
  EXPECT_FALSE(view->properties()->switchFor(QStringLiteral("sShowTag"))->isChecked());
  EXPECT_EQ(view->general()->taxRates()->capsules()->capsuleTexts(), QStringList{QStringLiteral("16\u2009%")});
}

TEST_F(LibrarySettingsTest, CurrencyShowsTheStoredCodeAndUsdOnlyWhenMissing) {
  // A missing value and an empty text are different: the first shows USD, the second stays empty.
  const struct {
    Value stored;
    const char* shown;
  } cases[] = {{Value(QStringLiteral("EUR")), "EUR"}, {Value(), "USD"}, {Value(QString()), ""}};
  for (const auto& c : cases) {
    set(QStringLiteral("sCurrency"), c.stored);
    // The pane is built inside the counted block, which shows that USD is only displayed and not
    // written to the record.
    const int changes = countLocalChanges([&] {
      CurrencySettingsView pane(library_);
      EXPECT_EQ(pane.code()->text(), QLatin1String(c.shown));
    });
    EXPECT_EQ(changes, 0) << c.shown;
  }
}

TEST_F(LibrarySettingsTest, JournalAndFinancialYearShowAndStoreTheirNumbers) {
  // A stored 0 reads as 1 for the journal, the day and the month.
  for (const char* key : {"sJournalViewPerYear", "sFinancialYearDay", "sFinancialYearMonth"})
    set(QLatin1String(key), Value(int64_t(0)));
  GeneralSettingsView pane(library_);
  EXPECT_TRUE(pane.journalButton(1)->isChecked());
  EXPECT_EQ(pane.dayPicker()->currentText(), QStringLiteral("1"));
  EXPECT_EQ(pane.monthPicker()->currentText(), QStringLiteral("1"));

  set(QStringLiteral("sJournalViewPerYear"), Value(int64_t(2)));
  // There is no button for 2, so none is checked; the pane does not move to a neighbouring choice.
  for (int months : {1, 3, 4, 6}) EXPECT_FALSE(pane.journalButton(months)->isChecked()) << months;

  QTest::mouseClick(pane.journalButton(4), Qt::LeftButton);
  EXPECT_EQ(settings()->qyJournal(), 4);
  // The click has already saved the choice, unlike the payment date switch at the end of this
  // test.
  EXPECT_FALSE(moc().hasChanges());
  for (int months : {1, 3, 4, 6}) EXPECT_EQ(pane.journalButton(months)->isChecked(), months == 4) << months;
  QTest::mouseClick(pane.journalButton(4), Qt::LeftButton);  // the checked one stays checked
  EXPECT_TRUE(pane.journalButton(4)->isChecked());

  pane.dayPicker()->setCurrentIndex(30);
  // Qt sends activated only when the user picks an entry, not on setCurrentIndex(), so it is
  // raised by hand. The index counts from 0: 30 is day 31 and 1 is February.
  Q_EMIT pane.dayPicker()->activated(30);
  pane.monthPicker()->setCurrentIndex(1);
  Q_EMIT pane.monthPicker()->activated(1);
  EXPECT_EQ(settings()->qyFinancialYearDay(), 31);
  EXPECT_EQ(settings()->qyFinancialYearMonth(), 2);
  EXPECT_FALSE(moc().hasChanges());

  QTest::mouseClick(pane.paymentDateSwitch(), Qt::LeftButton);
  EXPECT_TRUE(settings()->flag(QStringLiteral("sPaymentDateSignificant")));
  EXPECT_TRUE(moc().hasChanges());  // the switch does not save
}

TEST_F(LibrarySettingsTest, PagesReadThreeWhenUnsetAndAStoredSevenSelectsNone) {
  set(QStringLiteral("sFeaturePages"), Value());
  FeaturesSettingsView pane(library_);
  EXPECT_EQ(pane.pagesPicker()->currentText(), QStringLiteral("3"));
  set(QStringLiteral("sFeaturePages"), Value(int64_t(7)));
  // 7 is not among the entries, so nothing is selected, and showing it must not replace the stored
  // number.
  EXPECT_EQ(pane.pagesPicker()->currentIndex(), -1);
  EXPECT_EQ(settings()->qyFeaturePages(), 7);
  // The entries start at one page, so index 4 stores 5.
  Q_EMIT pane.pagesPicker()->activated(4);
  EXPECT_EQ(settings()->qyFeaturePages(), 5);
  EXPECT_FALSE(moc().hasChanges());
}

TEST_F(LibrarySettingsTest, TheDateOrderChosenWithoutASaveReachesTheChangeRecords) {
  // Saving first empties the context's changes, so what is collected below comes from the picker
  // alone.
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  ValueArray collected;
  // Turns each change notification into change records with the sync collector, which shows what
  // would be handed to sync.
  const int id = moc().addChangeObserver([&](const ChangeNotification& note) {
    const CollectedChanges changes = collectChanges(note, {QStringLiteral("this-device"), QDateTime::currentDateTime()});
    collected.insert(collected.end(), changes.changes.begin(), changes.changes.end());
  });
  {
    auto form = openForm();
    QComboBox* order = form->form()->features()->dateOrderPicker();
    EXPECT_EQ(order->currentIndex(), 1);
    order->setCurrentIndex(0);
    // The first entry turns the month-first flag on. The form is destroyed at the end of this
    // block, and the unsaved choice has to outlive it.
    Q_EMIT order->activated(0);
  }
  EXPECT_TRUE(moc().hasChanges());
  // Delivers the notification now, while the observer is still registered. The observer is then
  // removed because it refers to collected, a local of this test.
  moc().processPendingChanges();
  moc().removeObserver(id);
  ASSERT_EQ(collected.size(), 1u);
  EXPECT_TRUE(describeForLog(collected[0]).contains(QStringLiteral("sFeatureDateFormatMDY")));
  EXPECT_TRUE(settings()->flag(QStringLiteral("sFeatureDateFormatMDY")));
}

// A new library as the application opens it: its first settings arrive with the first sync run.
class NewLibrarySettingsTest : public LibrarySettingsTest {
 protected:
  // The engine is installed before the base fixture sets up the library, so that the library is
  // opened with sync in place.
  void SetUp() override {
    installLibrarySyncEngine();
    LibrarySettingsTest::SetUp();
  }
  // The library is taken down first. The factory and the loading flag are set outside the fixture,
  // so they are reset to keep later tests free of the engine.
  void TearDown() override {
    LibrarySettingsTest::TearDown();
    setLibrarySyncObserverFactory(nullptr);
    setSyncRunsFinishLoading(false);
  }
};

TEST_F(NewLibrarySettingsTest, ContactOffHidesItsPanelAndSidebarGroupAndKeepsEveryContact) {
  // The settings arrive after opening, so the test waits for the record and for a flag that is on
  // in a new library.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto made = fetchRecord<SettingsSchema>(QString(SettingsSchema::kSharedUid), &moc());
    return made && made->flag(QStringLiteral("sShowTitle"));
  }, 10000));
  PropertiesSettingsView pane(library_);
  // In a new library sShowReference is the one switch that starts off.
  for (const auto& shown : PropertiesSettingsView::switches())
    EXPECT_EQ(pane.switchFor(shown.attribute)->isChecked(), shown.attribute != QStringLiteral("sShowReference"))
        << shown.attribute.toStdString();
  auto contact = std::dynamic_pointer_cast<ContactSchema>(moc().insertNewObject(ContactSchema::kEntityName));
  auto document = std::dynamic_pointer_cast<DocumentSchema>(moc().insertNewObject(DocumentSchema::kEntityName));
  document->setValue(QStringLiteral("contact"), contact->uid());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  EXPECT_TRUE(infoPanelNames(*document, *settings(), false).contains(QStringLiteral("VXInfoContact")));

  QTest::mouseClick(pane.switchFor(QStringLiteral("sShowContact")), Qt::LeftButton);
  EXPECT_FALSE(infoPanelNames(*document, *settings(), false).contains(QStringLiteral("VXInfoContact")));
  EXPECT_FALSE(sidebarSettingsOf(*library_).showContact);
  // Switching contacts off changes only what is shown: the document keeps its contact's uid, and
  // the next click brings the sidebar group back.
  EXPECT_EQ(document->value(QStringLiteral("contact")).toString(), contact->uid());
  QTest::mouseClick(pane.switchFor(QStringLiteral("sShowContact")), Qt::LeftButton);
  EXPECT_TRUE(sidebarSettingsOf(*library_).showContact);
}

TEST_F(LibrarySettingsTest, DebitorTextIsStoredAsTypedAnEmptiedBicPaysAndAClearedNameRefuses) {
  SepaSettingsView pane(library_);
  for (QLineEdit* field : {pane.nameField(), pane.ibanField(), pane.bicField()}) EXPECT_TRUE(field->text().isEmpty());
  QTest::keyClicks(pane.nameField(), QStringLiteral("Jane Doe"));
  QTest::keyClicks(pane.ibanField(), QStringLiteral("de89 3704 0044 0532 0130 00"));
  QTest::keyClicks(pane.bicField(), QStringLiteral("COBADEFFXXX"));
  // Spaces and small letters are stored as typed, without Return. The payment file's schema allows
  // neither blanks nor a lower-case country code in an IBAN, so the payment has to tidy the text
  // when it writes the file.
  EXPECT_EQ(settings()->value(QStringLiteral("sSepaDebitorIBAN")).toString(), QStringLiteral("de89 3704 0044 0532 0130 00"));
  pane.bicField()->selectAll();
  QTest::keyClick(pane.bicField(), Qt::Key_Backspace);
  const Value bic = settings()->value(QStringLiteral("sSepaDebitorBIC"));
  // An emptied field stores an empty text, not a missing value, and the payment below must still
  // give a valid file without a BIC.
  ASSERT_TRUE(bic.isString());
  EXPECT_EQ(bic.toString(), QString());

  // The payment panel pays a document from this account into a file.
  auto creditor = std::dynamic_pointer_cast<ContactSchema>(moc().insertNewObject(ContactSchema::kEntityName));
  creditor->setValue(QStringLiteral("title"), QStringLiteral("ACME GmbH"));
  creditor->setValue(QStringLiteral("iban"), QStringLiteral("DE02120300000000202051"));
  auto document = std::dynamic_pointer_cast<DocumentSchema>(moc().insertNewObject(DocumentSchema::kEntityName));
  document->setValue(QStringLiteral("title"), QStringLiteral("Invoice 7"));
  document->setValue(QStringLiteral("gross"), Decimal::parse(u"12.50"));
  document->setValue(QStringLiteral("credit"), false);
  document->setValue(QStringLiteral("contact"), creditor->uid());
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  // Selects SEPA as the way to pay. The key lives in the user defaults and not in the library, so
  // it is removed at the end of the test.
  UserDefaults::standard().setValue(kPayAppIdKey, kSepaMethod);
  VXInfoBank payment(nullptr, {});
  payment.setDocument(document);
  payment.payButton()->click();
  // The click gives either a save dialog or an alert; on failure the alert's text tells why the
  // payment was refused.
  ASSERT_TRUE(payment.saveDialog()) << (payment.alert() ? payment.alert()->informativeText().toStdString() : "");
  QSignalSpy written(&payment, &VXInfoBank::sepaFileWritten);
  const QString file = dir_.filePath(QStringLiteral("sepa.xml"));
  payment.saveDialog()->selectFile(file);
  // QFileDialog::accept() is protected, so it is invoked by name. The spy is set up beforehand and
  // must have its signal as soon as the call returns.
  QMetaObject::invokeMethod(payment.saveDialog(), "accept");
  ASSERT_EQ(written.count(), 1);
  QProcess lint;
  // Checks the file against the pain.001.001.03 schema; xmllint exits with 0 only when the
  // document is valid.
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                         QStringLiteral(QUILLDESK_SHARED_FIXTURES "/sepa/pain.001.001.03.xsd"), file});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

  pane.nameField()->selectAll();
  QTest::keyClick(pane.nameField(), Qt::Key_Backspace);
  EXPECT_EQ(settings()->value(QStringLiteral("sSepaDebitorName")).toString(), QString());
  // The same document that was just paid is now refused, so the cleared debitor name alone makes
  // the difference.
  payment.setDocument(document);
  payment.payButton()->click();
  ASSERT_TRUE(payment.alert());
  EXPECT_EQ(payment.alert()->text(), QStringLiteral("SEPA Setup"));
  UserDefaults::standard().remove(kPayAppIdKey);
}

TEST_F(LibrarySettingsTest, WatchedFoldersListOnlyThisDevicesFolders) {
  // A source that belongs to another device but lies in this library: it must not appear in the
  // table, which therefore stays empty.
  auto foreign = std::dynamic_pointer_cast<SourceSchema>(moc().insertNewObject(SourceSchema::kEntityName));
  foreign->setValue(QStringLiteral("did"), QStringLiteral("another-device"));
  foreign->setValue(QStringLiteral("folderPath"), dir_.filePath(QStringLiteral("Theirs")));
  ASSERT_TRUE(qySaveAndHandleError(moc()));
  ObservedFoldersSettingsView pane(library_);
  pane.show();
  auto* table = pane.trackedFolders()->findChild<QTableWidget*>(QStringLiteral("tableView"));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_EQ(pane.trackedFolders()->height(), ObservedFoldersSettingsView::kFoldersHeight);
}

TEST_F(LibrarySettingsTest, TheColumnIsCentredAtMost600WideAndShrinksWithTheWindow) {
  set(QStringLiteral("sCurrency"), Value(QStringLiteral("EUR")));
  set(kTaxRatesKey, QByteArray(R"({"19":{"rate":19},"7":{"rate":7}})"));
  // Sets the switches as a new library has them, so that the screenshots show a usual form.
  for (const auto& shown : PropertiesSettingsView::switches())
    set(shown.attribute, Value(shown.attribute != QStringLiteral("sShowReference")));
  auto form = openForm();
  QWidget* view = form->view();
  view->resize(1200, 900);
  view->show();
  QApplication::processEvents();
  QWidget* column = form->form()->column();
  EXPECT_EQ(column->width(), LibrarySettingsView::kColumnWidth);
  // The middle of the column is mapped into the view's coordinates and compared with half the
  // viewport's width, give or take 12 pixels.
  const int centre = column->mapTo(view, QPoint(column->width() / 2, 0)).x();
  EXPECT_NEAR(centre, form->form()->scrollArea()->viewport()->width() / 2, 12);
  saveScreenshot(*view, QStringLiteral("library-settings.png"));
  // 520 is narrower than the column's full width, so the column has to shrink. Events are
  // processed first, because the layout may not have followed the resize yet.
  view->resize(520, 900);
  QApplication::processEvents();
  EXPECT_LT(column->width(), 520);
  saveScreenshot(*view, QStringLiteral("library-settings-narrow.png"));
}

}  // namespace
}  // namespace qd
