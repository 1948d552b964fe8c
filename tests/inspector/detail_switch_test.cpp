/*
 * Checks which detail the document list shows for a selection. SetUp installs the PDF detail for
 * single documents, and openList() then connects the list to the library, a destination view and a
 * filter. One selected row puts the detail into the destination with that document, a second row
 * reuses the same detail, and several rows replace it. Documents are made before openList() is
 * called, and rows are looked up by document.
 */
#include "inspector_fixture.h"
#include "panel_window.h"

#include "inspector/detail/vx_pdf_detail_view_controller.h"
#include "inspector/panels/vx_info_view_controller.h"
#include "uikit/vx_view.h"
#include "window/list/vx_document_list_array_controller.h"

namespace qd::testing {
namespace {

using Role = VXDocumentListArrayController::DetailRole;

// The document list's detail switch over the library, hosting its detail in a window.
class InspectorDetailSwitchTest : public InspectorFixture {
 protected:
  void SetUp() override {
    InspectorFixture::SetUp();
    VXPDFDetailViewController::install();
  }
  void TearDown() override {
    // The list goes first, while the library it reads and the destination view it fills still
    // exist. The registration belongs to the class and not to this list, so it is cleared for the
    // tests that follow.
    array_.reset();
    VXDocumentListArrayController::registerDetailViewController(Role::Document, nullptr);
    InspectorFixture::TearDown();
  }
  void openList() {
    array_ = std::make_unique<VXDocumentListArrayController>();
    array_->setLibrary(library_);
    destination_->resize(1000, 700);
    window_.host(destination_);
    array_->setDestinationView(destination_);
    // Leaves out documents marked as deleted. The same predicate is passed for both arguments.
    const Predicate live = Predicate::format(QStringLiteral("(deleted_ <> TRUE)"));
    array_->setFilterPredicate(live, live);
    array_->rearrangeObjects();
  }
  // The order of the list is not assumed. A document that is not listed gives the list's size,
  // which is no valid row: 2 in a list of two.
  int rowOf(const std::shared_ptr<DocumentSchema>& document) const {
    const DocumentList listed = array_->arrangedObjects();
    return int(std::find(listed.begin(), listed.end(), document) - listed.begin());
  }

  PanelWindow window_{1000};
  VXView* destination_ = new VXView;
  std::unique_ptr<VXDocumentListArrayController> array_;
};

TEST_F(InspectorDetailSwitchTest, OneSelectedDocumentShowsThePdfDetailWithIt) {
  const auto first = makeDocument(QStringLiteral("First"));
  const auto second = makeDocument(QStringLiteral("Second"));
  openList();
  ASSERT_EQ(array_->arrangedCount(), 2);

  array_->setSelectionIndexes({rowOf(first)});
  // The cast gives null if another kind of detail is shown, which the next line stops on before it
  // is used.
  auto* detail = qobject_cast<VXPDFDetailViewController*>(array_->detailViewController());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(destination_->viewController(), detail);
  EXPECT_EQ(detail->document(), first);
  EXPECT_EQ(detail->infoController()->document(), first);

  array_->setSelectionIndexes({rowOf(second)});
  EXPECT_EQ(array_->detailViewController(), detail) << "one document after another keeps the detail";
  EXPECT_EQ(detail->document(), second);

  // Several documents: the dashboard takes the area and the detail lets its document go.
  array_->setSelectionIndexes({0, 1});
  EXPECT_NE(destination_->viewController(), detail);
  // A detail that is no longer shown must not hold on to the last document, and letting go must
  // not leave a change behind.
  EXPECT_EQ(detail->document(), nullptr);
  EXPECT_FALSE(moc().hasChanges());
}

}  // namespace
}  // namespace qd::testing
