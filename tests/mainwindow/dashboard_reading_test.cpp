// The dashboard's snapshots read off the main thread from object ids are the ones its records
// give: on a generated library with unsaved changes of every kind the counted values touch,
// for both date settings, and with the main context's state as it stands when the render
// queue reads (a change or a deletion after the capture counts).

#include "sidebar_test_support.h"

#include "foundation/json.h"
#include "model/record_filters.h"
#include "model/schema_classes.h"
#include "platform/store/context_operations.h"
#include "window/dashboard/dashboard_input.h"
#include "window/sidebar/sidebar_predicates.h"

#include <algorithm>
#include <thread>

namespace qd::testing {
namespace {

class DashboardReadingTest : public SidebarLibraryTest {
 protected:
  void SetUp() override {
    SidebarLibraryTest::SetUp();
    generateLibrary(moc(), {.seed = 11, .documents = 600, .contacts = 14, .categories = 12, .tags = 6, .years = 2,
                            .varied = true});
  }

  // The live documents by date, newest first: not the store's order.
  std::vector<std::shared_ptr<DocumentSchema>> listed() {
    std::vector<std::shared_ptr<DocumentSchema>> documents;
    for (const RecordPtr& record :
         qyFetch(moc(), DocumentSchema::kEntityName, livePredicate()).value_or(std::vector<RecordPtr>{}))
      documents.push_back(std::static_pointer_cast<DocumentSchema>(record));
    std::stable_sort(documents.begin(), documents.end(), [](const auto& a, const auto& b) {
      return a->date(QStringLiteral("date")).value_or(QDateTime()) > b->date(QStringLiteral("date")).value_or(QDateTime());
    });
    return documents;
  }

  // uid → title of the existing records of the entity in the main context, the first one winning.
  QHash<QString, QString> titles(const QString& entity) {
    QHash<QString, QString> titles;
    for (const RecordPtr& record :
         qyFetch(moc(), entity, Predicate::format(kExistingFilter)).value_or(std::vector<RecordPtr>{})) {
      const Value uid = record->primitiveValue(QStringLiteral("uid"));
      const Value title = record->primitiveValue(QStringLiteral("title"));
      if (uid.isString() && title.isString() && !titles.contains(uid.toString()))
        titles.insert(uid.toString(), title.toString());
    }
    return titles;
  }

  // The snapshots as the main context's records hold them, one record read at a time.
  std::vector<DashboardDocument> fromRecords(const std::vector<std::shared_ptr<DocumentSchema>>& documents) {
    const DashboardReading reading = dashboardReading(*library_);
    const QHash<QString, QString> contacts = titles(ContactSchema::kEntityName);
    const QHash<QString, QString> categories = titles(CategorySchema::kEntityName);
    const auto titleOf = [](const QHash<QString, QString>& titles, const std::optional<QString>& uid) {
      return uid && titles.contains(*uid) ? std::optional<QString>(titles.value(*uid)) : std::nullopt;
    };
    std::vector<DashboardDocument> snapshots;
    for (const std::shared_ptr<DocumentSchema>& document : documents) {
      std::vector<Value> values;
      for (const QString& key : dashboardDocumentKeys()) values.push_back(document->primitiveValue(key));
      std::optional<DashboardDocument> snapshot = dashboardDocumentOf(values, reading);
      if (!snapshot) continue;
      snapshot->contactTitle = titleOf(contacts, snapshot->contactUid);
      snapshot->categoryTitle = titleOf(categories, snapshot->categoryUid);
      snapshots.push_back(std::move(*snapshot));
    }
    return snapshots;
  }

  DashboardRequest request(const std::vector<std::shared_ptr<DocumentSchema>>& documents) {
    return captureDashboardRequest(*library_, documents, QStringLiteral("All"), DashboardLabels::localized());
  }

  // What the render queue reads, on another thread, compared with the records: snapshot for
  // snapshot, the tags, and the figures made of them.
  void expectReadAsRecordsHold(DashboardRequest request, const std::vector<DashboardDocument>& expected) {
    std::optional<bool> read;
    std::thread queue([&] { read = readDashboardInput(request); });
    queue.join();
    ASSERT_TRUE(read && *read);
    const DashboardInput& input = request.input;
    ASSERT_EQ(input.documents.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(input.documents[i] == expected[i]) << "snapshot " << i;
    DashboardInput reference = input;
    reference.documents = expected;
    reference.tags = readDashboardTags(moc());
    EXPECT_EQ(stableJSONString(*dashboardStatistics(input)), stableJSONString(*dashboardStatistics(reference)));
  }
};

Value decimal(const char* text) { return Value(Decimal::parse(QString::fromLatin1(text))); }

TEST_F(DashboardReadingTest, UnsavedChangesAreReadAsTheRecordsHoldThem) {
  for (const bool paymentDateSignificant : {false, true}) {
    SCOPED_TRACE(paymentDateSignificant ? "payment dates count" : "dates count");
    setShared("sPaymentDateSignificant", Value(paymentDateSignificant));  // saves the changes before
    const auto documents = listed();
    const auto contact = std::static_pointer_cast<ContactSchema>(
        qyFetch(moc(), ContactSchema::kEntityName, std::nullopt)->front());
    const auto tag = qyFetch(moc(), TagSchema::kEntityName, std::nullopt)->front();
    // One unsaved change of each counted value, on other documents in each round.
    const QString round = paymentDateSignificant ? QStringLiteral("2") : QStringLiteral("1");
    const auto at = [&](size_t i) { return documents[(paymentDateSignificant ? 12 : 0) + i]; };
    at(0)->setValue(QStringLiteral("gross"), decimal("1234.56"));
    at(0)->setValue(QStringLiteral("tax"), decimal("197.12"));
    at(1)->setKVOPrimitiveValue(QStringLiteral("currencyCode"), Value(QStringLiteral("USD")));
    at(1)->setKVOPrimitiveValue(QStringLiteral("exchangeRate"), decimal("0.9123"));
    at(2)->setValue(QStringLiteral("credit"), Value(!at(2)->flag(QStringLiteral("credit"))));
    at(3)->setValue(QStringLiteral("contact"), Value(contact->uid()));
    contact->setValue(QStringLiteral("title"), Value(QStringLiteral("Renamed ") + round));
    at(4)->setValue(QStringLiteral("category"), Value());
    at(5)->setKVOPrimitiveValue(QStringLiteral("tagsJson"), at(6)->primitiveValue(QStringLiteral("tagsJson")));
    tag->setValue(QStringLiteral("title"), Value(QStringLiteral("Tag ") + round));
    // A local time, as the date fields set them.
    at(7)->setValue(QStringLiteral("date"), Value(QDateTime(QDate(2024, 6, 30), QTime(23, 30))));
    at(8)->setValue(QStringLiteral("paymentDate"), Value(QDateTime(QDate(2023, 12, 31), QTime(23, 59))));
    at(9)->setKVOPrimitiveValue(QStringLiteral("doctype"), Value(QStringLiteral("contract")));
    auto made = std::static_pointer_cast<DocumentSchema>(moc().insertNewObject(DocumentSchema::kEntityName));
    made->setValue(QStringLiteral("gross"), decimal("99.99"));
    made->setKVOPrimitiveValue(QStringLiteral("currencyCode"), Value(QStringLiteral("EUR")));
    made->setValue(QStringLiteral("date"), Value(QDateTime(QDate(2024, 2, 29), QTime(12, 0))));
    ASSERT_TRUE(moc().hasChanges());
    std::vector<std::shared_ptr<DocumentSchema>> shown = documents;
    shown.insert(shown.begin() + 3, made);
    expectReadAsRecordsHold(request(shown), fromRecords(shown));
  }
}

TEST_F(DashboardReadingTest, TheQueueReadsTheMainContextAsItStandsThen) {
  const auto documents = listed();
  DashboardRequest captured = request(documents);
  // After the capture, before the read: one document changed, one deleted.
  documents[0]->setValue(QStringLiteral("gross"), decimal("-17.5"));
  moc().deleteObject(documents[1]);
  std::vector<std::shared_ptr<DocumentSchema>> remaining = documents;
  remaining.erase(remaining.begin() + 1);
  expectReadAsRecordsHold(std::move(captured), fromRecords(remaining));
}

}  // namespace
}  // namespace qd::testing
