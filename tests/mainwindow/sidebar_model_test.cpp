/*
 * Checks how the sidebar model takes over a new tree in place of the old one. Trees are written as
 * short texts: tree() turns a text into nodes and shown() turns the model back into the same
 * notation, so a swap is checked by comparing strings. Signal spies and a persistent index show
 * whether the change came as a merge or as a rebuild.
 */
#include <gtest/gtest.h>

#include "window/sidebar/sidebar_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

namespace qd::testing {
namespace {

// "a b(c d) e": top-level a, b with children c and d, e.
TreeContent tree(const QString& text) {
  // A "(" opens the node named just before it as a parent, so the text must not start with one,
  // and each ")" needs its "(".
  TreeContent top;
  std::vector<TreeObjectPtr> parents;
  QString name;
  // Hangs the finished name under the innermost open group, or at the top. Title and uid are the
  // same text.
  auto flush = [&] {
    if (name.isEmpty()) return;
    TreeObjectPtr node = TreeObject::make(TreeNodeKind::Plain, name);
    node->setUid(name);
    if (parents.empty()) {
      top.push_back(node);
    } else {
      parents.back()->addChild(node);
    }
    name.clear();
  };
  TreeObjectPtr last;
  // The added blank ends the last name, which would otherwise never be flushed.
  for (QChar c : text + QLatin1Char(' ')) {
    if (c.isLetterOrNumber()) {
      name += c;
      continue;
    }
    const QString made = name;
    // Flushed before the parents change: in "b(c d)" the ")" ends d, which must still land under
    // b.
    flush();
    if (!made.isEmpty()) last = parents.empty() ? top.back() : parents.back()->children().back();
    if (c == QLatin1Char('(')) parents.push_back(last);
    if (c == QLatin1Char(')')) parents.pop_back();
  }
  return top;
}

// Reads only through the model's index and data calls, so it shows what a view would see.
QString shown(const SidebarModel& model, const QModelIndex& parent = {}) {
  QStringList parts;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    QString part = index.data(SidebarModel::UidRole).toString();
    if (model.rowCount(index) > 0) part += QLatin1Char('(') + shown(model, index) + QLatin1Char(')');
    parts << part;
  }
  return parts.join(QLatin1Char(' '));
}

struct Swap {
  const char* before;
  const char* after;
  const char* kept;  // a uid whose persistent index must follow it
};

class SidebarModelSwapTest : public ::testing::TestWithParam<Swap> {};

TEST_P(SidebarModelSwapTest, TheMergeShowsTheNewTreeKeepsIndexesByUidAndNeverResets) {
  SidebarModel model;
  // Attached before the first content, so it checks each change and aborts on an inconsistent one.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.setContent(tree(QLatin1String(GetParam().before)));
  // The spies start after the first content, so filling the empty model isn't counted.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
  const QPersistentModelIndex kept = model.indexForUID(QLatin1String(GetParam().kept));
  ASSERT_TRUE(kept.isValid());
  model.setContent(tree(QLatin1String(GetParam().after)));
  EXPECT_EQ(shown(model), QLatin1String(GetParam().after));
  ASSERT_TRUE(kept.isValid());
  EXPECT_EQ(kept.data(SidebarModel::UidRole).toString(), QLatin1String(GetParam().kept));
  EXPECT_EQ(QModelIndex(kept), model.indexForUID(QLatin1String(GetParam().kept)));
  // A reset would invalidate the persistent index, and with it the selection and expansion a view
  // holds.
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(layouts.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Swaps, SidebarModelSwapTest,
                         ::testing::Values(Swap{"a b c", "a b c", "b"},              // unchanged
                                           Swap{"a b c", "a x b c", "c"},            // insert
                                           Swap{"a b c", "a c", "c"},                // remove
                                           Swap{"a b c d", "d a b c", "b"},          // move
                                           Swap{"a b(c d) e", "a b(d y c) e", "c"},  // inside a group
                                           Swap{"a b(c d) e", "b(c) e", "c"},        // group keeps a child
                                           Swap{"a b c", "c b a", "a"},              // reversed
                                           Swap{"a a b", "b a", "b"}));              // duplicate uids

TEST(SidebarModelTest, AKeptRowWithANewTitleReportsItsChange) {
  SidebarModel model;
  model.setContent(tree(QStringLiteral("a b")));
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  TreeContent renamed = tree(QStringLiteral("a b"));
  // Only the title changes; the uid stays "b", so the row counts as kept.
  renamed[1]->setTitle(QStringLiteral("Bee"));
  model.setContent(renamed);
  // One signal only, for row 1: "a" is unchanged and must not be reported.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
  EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Bee"));
}

}  // namespace
}  // namespace qd::testing
