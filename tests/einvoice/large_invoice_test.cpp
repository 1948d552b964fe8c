// An invoice of thousands of line items is read in a time limit of its size.

#include "einvoice_test_support.h"
#include "import/js/javascript_einvoice_api.h"

namespace qd {
namespace {

TEST(LargeEInvoice, ItsTimeLimitGrowsWithItsText) {
  QD_SKIP_WITHOUT_EINVOICE_FIXTURES();
  const QString xml = test::ublInvoiceWithLines(3000);
  ASSERT_GT(xml.size(), 1'000'000);
  const auto [rendered, limitAfter] = test::onWorkerThread([&] {
    JavascriptEInvoiceAPI api;
    // Far too short for any invoice on its own: only the part of the size is left.
    api.setBlockingTimeoutMilliseconds(1);
    const bool done = api.pdfFromXml(xml).has_value();
    return std::make_pair(done, api.blockingTimeoutMilliseconds());
  });
  EXPECT_TRUE(rendered);
  EXPECT_EQ(limitAfter, 1);
}

}  // namespace
}  // namespace qd
