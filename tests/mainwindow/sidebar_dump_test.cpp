/*
 * Compares the sidebar that the program prints with counts made directly from the documents. SetUp
 * generates a library, exports its documents as JSON and imports them into a second package. Each
 * test works out the expected nodes and badges from the imported records, then calls dump(), which
 * closes the library, runs the program on the package and parses the JSON it writes. The
 * expectations must come first, because the library is gone after the dump.
 */
#include "sidebar_test_support.h"

#include "foundation/json.h"
#include "import/module/vx_import.h"
#include "model/document_schema.h"
#include "platform/kit/dates.h"
#include "platform/kit/user_defaults.h"
#include "platform/store/context_operations.h"
#include "window/sidebar/sidebar_settings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <set>

namespace qd::testing {
namespace {

// A library whose documents came in as document JSON: generated, exported with
// toJSONObject and imported into a new package.
class SidebarDumpTest : public SidebarLibraryTest {
 protected:
  void SetUp() override {
    SidebarLibraryTest::SetUp();
    // The fixed seed makes the same library on each run; the size check at the end of SetUp relies
    // on enough of its documents being exported.
    generateLibrary(moc(), {.seed = 11, .documents = 120, .contacts = 5, .categories = 3, .tags = 3, .years = 3});
    ValueArray exported;
    // Deleted documents are left out of the export.
    for (const RecordPtr& record :
         qyFetch(moc(), QStringLiteral("DocumentSchema"), Predicate::format(QStringLiteral("(deleted_ <> TRUE)")))
             .value_or(std::vector<RecordPtr>{}))
      exported.push_back(std::static_pointer_cast<DocumentSchema>(record)->toJSONObject());
    library_->close();
    const QString file = folder_.filePath(QStringLiteral("export.json"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(stableJSONBytes(Value(exported)));
    // Closing writes out what QFile still buffers, so that the import reads the whole text.
    out.close();

    // From here on library_ is the imported package, and the later fetches are meant to read its
    // records, not the generated ones.
    library_ = openLibrary(imported_);
    ASSERT_TRUE(library_);
    // Switches on the optional sidebar sections that the tests look at. The save matters because
    // the dump comes from another process, which sees only what the package has stored.
    for (const char* key : {"sShowPayment", "sShowContact", "sShowCategory", "sShowTag"})
      library_->settingsSynced()->setValue(QLatin1String(key), Value(true));
    ASSERT_TRUE(qySaveAndHandleError(moc()));
    std::shared_ptr<VXImport> import = VXImport::of(*library_);
    ASSERT_TRUE(import);
    import->kickOffImports();
    bool done = false;
    import->importFiles({file}, nullptr, [&] { done = true; });
    // The import reports its end through the callback, so the documents can't be fetched before
    // done is set.
    ASSERT_TRUE(waitFor([&] { return done; }));
    documents_ = qyFetch(moc(), QStringLiteral("DocumentSchema"), std::nullopt).value_or(std::vector<RecordPtr>{});
    ASSERT_GT(documents_.size(), 100u);
  }

  // The library is closed and released before the program opens the same package. When the run or
  // the parse fails, the checks record it and an empty array is returned, so that callers can
  // still walk the result.
  Value dump() {
    library_->close();
    library_.reset();
    QProcess process;
    process.start(QStringLiteral(QUILLDESK_PROGRAM), {QStringLiteral("--open"), imported_.path(),
                                                     QStringLiteral("--dump-sidebar"), QStringLiteral("--quit")});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The whole standard output must be one JSON text; any other line printed there would make the
    // parse fail.
    std::optional<Value> parsed = parseJSON(process.readAllStandardOutput());
    EXPECT_TRUE(parsed && parsed->isArray());
    return parsed.value_or(Value(ValueArray{}));
  }

  // The documents' values, read plainly.
  static bool flag(const RecordPtr& d, const char* key) {
    // An unset key, or a value that isn't a bool, counts as false.
    const Value v = d->primitiveValue(QLatin1String(key));
    return v.isBool() && v.toBool();
  }
  static bool unset(const RecordPtr& d, const char* key) { return d->primitiveValue(QLatin1String(key)).isNone(); }
  static bool live(const RecordPtr& d) { return !flag(d, "deleted_") && !flag(d, "archived"); }
  // Adds the live condition to each test, so callers state only what is particular to their node.
  int64_t count(const std::function<bool(const RecordPtr&)>& test) const {
    return std::count_if(documents_.begin(), documents_.end(), [&](const RecordPtr& d) { return live(d) && test(d); });
  }
  // A count of 3 gives the string "3"; zero gives null, not "0".
  static Value badgeOf(int64_t count) { return count ? Value(QString::number(count)) : Value::null(); }
  // Looks at one level only, so nested nodes are found by passing their parent's children. The
  // result refers into the list, which must outlive it; for an unknown uid it refers to a static
  // empty value.
  static const Value& node(const Value& list, const QString& uid) {
    static const Value none;
    for (const Value& n : list.toArray())
      if (n["uid"].toString() == uid) return n;
    return none;
  }

  QTemporaryDir folder_;
  TestPackage imported_;
  std::vector<RecordPtr> documents_;
};

// Keeps the order of the list, so comparing the result checks the order of the nodes as well.
std::vector<QString> uids(const Value& list) {
  std::vector<QString> result;
  for (const Value& n : list.toArray()) result.push_back(n["uid"].toString());
  return result;
}

TEST_F(SidebarDumpTest, TheDumpShowsTheNodesAndBadgesOfTheImportedDocuments) {
  const int64_t inbox = count([](const RecordPtr& d) { return !flag(d, "confirmed"); });
  const int64_t starred = count([](const RecordPtr& d) { return flag(d, "star"); });
  // Not paid means no payment date, a gross that is set and not zero, and no doctype. The test for
  // an unset gross has to stand before the decimal is dereferenced.
  const int64_t notPaid = count([](const RecordPtr& d) {
    const Value gross = d->primitiveValue(QStringLiteral("gross"));
    return unset(d, "paymentDate") && !gross.isNone() && !(*gross.asDecimal() == Decimal(0)) && unset(d, "doctype");
  });
  const int64_t noFile = count([](const RecordPtr& d) { return unset(d, "asset"); });
  const int64_t undated = count([](const RecordPtr& d) { return unset(d, "date") && !flag(d, "busy"); });
  // Sorted in descending order, as the journal lists its newest year first.
  std::set<int, std::greater<>> years;
  for (const RecordPtr& d : documents_)
    if (live(d) && !unset(d, "date")) years.insert(yearOfCommonEra(d->primitiveValue(QStringLiteral("date")).toDate()));
  // Contacts by title, the archived ones too.
  std::vector<std::pair<QString, QString>> contacts;
  for (const RecordPtr& c : qyFetch(moc(), QStringLiteral("ContactSchema"), Predicate::format(QStringLiteral("(deleted_ <> TRUE)")))
                                .value_or(std::vector<RecordPtr>{}))
    contacts.emplace_back(c->primitiveValue(QStringLiteral("title")).toString().toLower(),
                          c->primitiveValue(QStringLiteral("uid")).toString());
  // Pairs sort by lower-cased title, then by uid, so equal titles have a definite order.
  std::sort(contacts.begin(), contacts.end());

  const Value tree = dump();
  EXPECT_EQ(uids(tree), (std::vector<QString>{"all", "filter/inbox", "filter/notpaid", "filter/starred", "filter/empty",
                                              "filter/recent", "journal/trash", "journal", "senders", "categories",
                                              "tags"}));
  EXPECT_EQ(node(tree, "filter/inbox")["badge"], badgeOf(inbox));
  EXPECT_EQ(node(tree, "filter/starred")["badge"], badgeOf(starred));
  EXPECT_EQ(node(tree, "filter/notpaid")["badge"], badgeOf(notPaid));
  EXPECT_EQ(node(tree, "filter/empty")["badge"], badgeOf(noFile));
  // The node for all documents carries no badge, however many there are.
  EXPECT_EQ(node(tree, "all")["badge"], Value::null());

  std::vector<QString> expectedJournal;
  for (int year : years) expectedJournal.push_back(QStringLiteral("journal/%1").arg(year));
  // The node for undated documents is expected only when there are some.
  if (undated > 0) expectedJournal.push_back(QStringLiteral("journal/others"));
  const Value& journal = node(tree, "journal")["children"];
  EXPECT_EQ(uids(journal), expectedJournal);
  // Each year lists all twelve months, even those without a document.
  for (int year : years) EXPECT_EQ(node(journal, QStringLiteral("journal/%1").arg(year))["children"].toArray().size(), 12u);

  std::vector<QString> expectedContacts;
  for (const auto& [title, uid] : contacts) expectedContacts.push_back(uid);
  // The node for documents without a contact comes after the contacts, outside their order by
  // title.
  expectedContacts.push_back(QStringLiteral("senders/unassigned"));
  EXPECT_EQ(uids(node(tree, "senders")["children"]), expectedContacts);
  EXPECT_EQ(uids(node(tree, "categories")["children"]).back(), QStringLiteral("category/unassigned"));
  EXPECT_EQ(uids(node(tree, "tags")["children"]).back(), QStringLiteral("tags/unassigned"));
}

TEST_F(SidebarDumpTest, WithUnconfirmedShownYearsPeriodsAndRecordsCountTheirUnconfirmedDocuments) {
  // Set before dump(), as the program has to find it when it starts.
  UserDefaults::standard().setValue(kShowUnconfirmedDefaultsKey, Value(true));
  // The badge for live, unconfirmed documents that pass the test; null when there are none.
  auto unconfirmedIn = [&](const std::function<bool(const RecordPtr&)>& test) {
    return badgeOf(count([&](const RecordPtr& d) { return !flag(d, "confirmed") && test(d); }));
  };
  std::map<QString, Value> expected;
  // Each dated live document names the nodes to check: one of March 2023 gives "journal/2023" and
  // "journal/2023/3", and its contact's uid if it has one. Documents sharing a node compute the
  // same badge again, which changes nothing.
  for (const RecordPtr& d : documents_) {
    if (!live(d) || unset(d, "date")) continue;
    const QDateTime date = d->primitiveValue(QStringLiteral("date")).toDate();
    const int year = yearOfCommonEra(date), month = monthOfYear(date);
    expected[QStringLiteral("journal/%1").arg(year)] = unconfirmedIn([&](const RecordPtr& o) {
      return !unset(o, "date") && yearOfCommonEra(o->primitiveValue(QStringLiteral("date")).toDate()) == year;
    });
    expected[QStringLiteral("journal/%1/%2").arg(year).arg(month)] = unconfirmedIn([&](const RecordPtr& o) {
      if (unset(o, "date")) return false;
      const QDateTime other = o->primitiveValue(QStringLiteral("date")).toDate();
      return yearOfCommonEra(other) == year && monthOfYear(other) == month;
    });
    const Value contact = d->primitiveValue(QStringLiteral("contact"));
    if (contact.isString())
      expected[contact.toString()] = unconfirmedIn([&](const RecordPtr& o) { return o->primitiveValue(QStringLiteral("contact")) == contact; });
  }
  expected[QStringLiteral("senders/unassigned")] = unconfirmedIn([](const RecordPtr& o) { return unset(o, "contact"); });

  const Value tree = dump();
  std::map<QString, Value> badges;
  // Flattens the tree into one map by uid, so that years, months and contacts are looked up alike.
  // It is a std::function because the lambda calls itself.
  std::function<void(const Value&)> walk = [&](const Value& list) {
    for (const Value& n : list.toArray()) {
      badges[n["uid"].toString()] = n["badge"];
      walk(n["children"]);
    }
  };
  walk(tree);
  // Guards against a test that passes because it had hardly anything to compare.
  ASSERT_GT(expected.size(), 20u);
  for (const auto& [uid, badge] : expected) EXPECT_EQ(badges[uid], badge) << uid.toStdString();
}

}  // namespace
}  // namespace qd::testing
