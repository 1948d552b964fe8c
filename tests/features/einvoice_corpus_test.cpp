// The second corpus: the shared e-invoice fixtures rendered to PDF by the e-invoice script,
// in German and English, then read by the feature script as the import reads any PDF. The
// values must be those that the XML states.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <QLocale>
#include <iostream>
#include <map>
#include <set>

#include "../einvoice/einvoice_test_support.h"
#include "feature_script.h"
#include "import/js/javascript_einvoice_api.h"

namespace qd::test {
namespace {

struct RenderedInvoice {
  QString name;  // fixture file and language
  InvoiceFacts facts;
  QByteArray pdf;
};

std::vector<RenderedInvoice> renderedFixtures() {
  std::vector<RenderedInvoice> invoices;
  const QStringList files =
      QDir(einvoiceFixturesFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    const QString xml = einvoiceFixture(file);
    for (QLocale::Language language : {QLocale::German, QLocale::English}) {
      const std::optional<EInvoiceRendering> rendering = onWorkerThread([&] {
        JavascriptEInvoiceAPI api;
        api.setLocale(QLocale(language));
        return api.pdfFromXml(xml);
      });
      invoices.push_back({file + QLatin1Char(' ') + QLocale::languageToCode(language), invoiceFactsOfXml(xml),
                          rendering ? rendering->pdf : QByteArray()});
    }
  }
  return invoices;
}

std::string money(const QJsonValue& value) {
  return value.isDouble() ? QString::number(value.toDouble(), 'f', 2).toStdString() : "-";
}

// Field by field, as texts so that a mismatch reads as both values ("-" when absent).
std::map<std::string, std::string> recognisedFields(const QJsonObject& info) {
  return {{"date", info.contains("date") ? std::to_string(info["date"].toInteger()) : "-"},
          {"gross", money(info["gross"])},
          {"tax", money(info["tax"])},
          {"currency", info["currency"].isString() ? info["currency"].toString().toStdString() : "-"}};
}

// A tax of zero is one the script leaves out, as the record keeps none.
std::map<std::string, std::string> expectedFields(const InvoiceFacts& facts) {
  const bool taxShown = facts.tax && !facts.tax->twoDigits().isZero();
  return {{"date", std::to_string(facts.day)},
          {"gross", facts.gross ? facts.gross->toFixed(2).toStdString() : "-"},
          {"tax", taxShown ? facts.tax->toFixed(2).toStdString() : "-"},
          {"currency", facts.currency.toStdString()}};
}

// Fields the feature script does not yet get right on a rendered invoice, with why; each is
// reported, not asserted, and must still be listed while it misses.
const std::map<std::pair<std::string, std::string>, const char*>& expectedMisses() {
  // None at present: every field of every rendered invoice comes out as the XML states.
  static const std::map<std::pair<std::string, std::string>, const char*> misses;
  return misses;
}

TEST(EInvoiceCorpus, FeatureScriptReadsTheRenderedInvoicesAsTheXmlStates) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  const std::vector<RenderedInvoice> invoices = renderedFixtures();
  ASSERT_FALSE(invoices.empty());
  std::map<std::string, int> right;
  std::set<std::pair<std::string, std::string>> missed;
  for (const RenderedInvoice& invoice : invoices) {
    SCOPED_TRACE(invoice.name.toStdString());
    ASSERT_FALSE(invoice.pdf.isEmpty()) << "the e-invoice script rendered nothing";
    const QJsonObject answer = parseFeatures(invoice.pdf, LibraryConfig{});
    ASSERT_TRUE(answer["success"].toBool());
    const std::map<std::string, std::string> found = recognisedFields(answer["info"].toObject());
    for (const auto& [field, value] : expectedFields(invoice.facts)) {
      const std::pair<std::string, std::string> key{invoice.name.toStdString(), field};
      if (found.at(field) == value) {
        ++right[field];
        EXPECT_FALSE(expectedMisses().count(key)) << field << " is right now: drop it from the expected misses";
      } else if (expectedMisses().count(key)) {
        missed.insert(key);
      } else {
        ADD_FAILURE() << field << ": found " << found.at(field) << ", the XML says " << value;
      }
    }
  }
  std::cout << "E-invoice corpus, " << invoices.size() << " rendered invoices:\n";
  for (const char* field : {"date", "gross", "tax", "currency"}) {
    std::cout << "  " << field << ": " << right[field] << "/" << invoices.size() << "\n";
  }
  for (const auto& key : missed) {
    std::cout << "  expected miss: " << key.first << " " << key.second << " (" << expectedMisses().at(key) << ")\n";
  }
}

}  // namespace
}  // namespace qd::test
