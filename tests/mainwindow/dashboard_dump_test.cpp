#include "sidebar_test_support.h"

#include "foundation/json.h"
#include "library/property_list.h"
#include "platform/store/context_operations.h"
#include "window/dashboard/dashboard_dump.h"
#include "window/sidebar/sidebar_predicates.h"

#include <QProcess>

namespace qd::testing {
namespace {

class DashboardDumpTest : public SidebarLibraryTest {
 protected:
  // The sum of amountNormalized over the bookings the dump of "all" counts.
  double totalAmountNormalized() {
    double total = 0;
    const auto records =
        qyFetch(moc(), DocumentSchema::kEntityName, livePredicate().andWith(notDeletedPredicate()));
    for (const RecordPtr& record : records.value_or(std::vector<RecordPtr>{})) {
      const Value amount = record->value(QStringLiteral("amountNormalized"));
      if (const std::optional<Decimal> decimal = amount.isDecimal() ? amount.asDecimal() : std::nullopt)
        total += decimal->toDouble();
    }
    return total;
  }
};

// The program prints what the dashboard shows for "all": the same text as the functions give
// in this process, then the property list of the hand-off.
TEST_F(DashboardDumpTest, PrintsTheStatisticsAndTheVatReturnOfAll) {
  generateLibrary(moc(), {.seed = 5, .documents = 150, .contacts = 6, .categories = 4, .tags = 4, .years = 1});
  setShared("sCurrency", Value(QStringLiteral("EUR")));
  // As after loading: the library's currency is the default one for the amounts.
  library_->finishLoading();
  const double total = totalAmountNormalized();
  ASSERT_GT(total, 0);
  const QString expected = dashboardDumpJSON(*library_);
  const QByteArray expectedVat = vatDumpPropertyList(*library_);
  library_->close();
  library_.reset();

  QProcess process;
  process.start(QStringLiteral(QUILLDESK_PROGRAM), {QStringLiteral("--open"), package_.path(),
                                                   QStringLiteral("--dump-dashboard"), QStringLiteral("--dump-vat"),
                                                   QStringLiteral("--quit")});
  ASSERT_TRUE(process.waitForFinished(60000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QByteArray output = process.readAllStandardOutput();
  const qsizetype lineEnd = output.indexOf('\n');
  ASSERT_GT(lineEnd, 0);
  const QString json = QString::fromUtf8(output.left(lineEnd));
  EXPECT_EQ(json, expected);
  const std::optional<Value> statistics = parseJSON(json);
  ASSERT_TRUE(statistics);
  EXPECT_EQ((*statistics)["title"].toString(), QStringLiteral("All"));
  EXPECT_GT((*statistics)["count"].toInt(), 100);
  // The sides' amounts are the documents' amounts in the library currency, not none.
  const auto grossOf = [&](const char* side) {
    return (*statistics)[QLatin1String(side)]["grossValue"].asDecimal().value_or(Decimal()).toDouble();
  };
  EXPECT_NEAR(grossOf("credit") + grossOf("debit"), total, 0.005);

  const QByteArray vat = output.mid(lineEnd + 1);
  EXPECT_EQ(vat, expectedVat);
  const std::optional<Value> handOff = readPropertyList(vat);
  ASSERT_TRUE(handOff);
  EXPECT_EQ((*handOff)["UStVA"]["Veranlagungsjahr"].toString(), QStringLiteral("2024"));
  EXPECT_EQ((*handOff)["UStVA"]["Voranmeldungszeitraum"].toString(), QString());
  EXPECT_TRUE((*handOff)["UStVA"]["Kennziffern"].contains(QStringLiteral("66")));
}

}  // namespace
}  // namespace qd::testing
