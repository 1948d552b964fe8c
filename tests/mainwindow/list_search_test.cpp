// The search text and the filter bar narrow the document list of the window and of
// --dump-list.

#include "document_list_test_support.h"
#include "search_test_support.h"

#include "uikit/localize.h"
#include "window/filter/vx_filter_view_controller.h"

#include <QProcess>

namespace qd::testing {
namespace {

class ListSearchTest : public DocumentListTest {
 protected:
  void SetUp() override {
    DocumentListTest::SetUp();
    VXDocumentListViewController::install();  // other tests put stand-ins in the filter bar's place
    makeSearchFixture(moc());
  }
  UidSet listed() const {
    const QStringList uids = listedUids();
    return UidSet(uids.begin(), uids.end());
  }
  VXFilterViewController* bar() const { return qobject_cast<VXFilterViewController*>(list()->filterViewController()); }
  static void choose(VXFilterButton* button, const QString& title) {
    for (QAction* item : button->filterMenu()->actions())
      if (item->text() == title) item->trigger();
  }
};

TEST_F(ListSearchTest, TheSearchTextAndTheFilterBarNarrowTheList) {
  open();
  ASSERT_TRUE(bar());
  window_->setSearchString(QStringLiteral("@acme"));
  EXPECT_EQ(listed(), lettersOf("BCM"));
  choose(bar()->buttonTag(), QStringLiteral("Rent"));
  EXPECT_EQ(listed(), lettersOf("B"));
  window_->setSearchString(QString());
  EXPECT_EQ(listed(), lettersOf("AB"));
  // A term added from a menu narrows it further.
  QAction term;
  term.setData(QStringLiteral("=100"));
  library_->doAddSearchTerm(&term);
  EXPECT_EQ(window_->searchField()->text(), QStringLiteral("=100"));
  choose(bar()->buttonAmount(), localize(QStringLiteral("filter.credit")));
  EXPECT_EQ(listed(), lettersOf("B"));
  // Another node resets the filters; the search text stays unless cleared by the switch.
  select(tree_uid::kStarred);
  EXPECT_FALSE(bar()->predicate());
}

TEST_F(ListSearchTest, TheDumpListsWhatTheWindowListsForTheSearch) {
  library_->close();
  library_.reset();
  const auto dump = [&](const QString& search) {
    QProcess program;
    program.start(QStringLiteral(QUILLDESK_PROGRAM),
                  {"--open", package_.path(), "--dump-list", "--search", search, "--quit"});
    EXPECT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return UidSet(lines.begin(), lines.end());
  };
  EXPECT_EQ(dump(QStringLiteral("@acme")), lettersOf("BCM"));
  EXPECT_EQ(dump(QStringLiteral("rent 100")), lettersOf("AB"));
  EXPECT_EQ(dump(QStringLiteral(">=1.000,50")), lettersOf("EFM"));
  library_ = openLibrary(package_);
}

}  // namespace
}  // namespace qd::testing
