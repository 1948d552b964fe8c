// A whole form: user-defined keys applied while uic's setupUi() builds it, texts localised when
// it is finished, the result drawn and saved as a screenshot for a person to look at.

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTest>

#include "ui_test_window.h"
#include "test_files.h"
#include "uikit/form_loading.h"
#include "uikit/view_alpha.h"
#include "uikit/vx_menu.h"
#include "uikit/vx_view.h"
#include "uikit/vx_window.h"
#include "uikit_test_support.h"

namespace qd {
namespace {

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useTestStringTable();
    ui_.setupUi(&window_);
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGreen);
    ui_.searchButton->setIcon(icon);
    finishFormLoad(&window_);
  }

  VXWindow window_;
  Ui::TestWindow ui_;
};

TEST_F(FormTest, KeysConfigureTheViewsInFileOrder) {
  // "alpha" comes before the colour text, so the colour takes the alpha too.
  EXPECT_DOUBLE_EQ(alphaValue(ui_.content), 0.5);
  EXPECT_EQ(ui_.content->backgroundColor(), QColor::fromRgbF(0xaa / 255.0f, 0x77 / 255.0f, 1.0f, 0.5f));
  EXPECT_TRUE(ui_.content->localizeFlag());
  EXPECT_EQ(ui_.content->localizationPrefix(), QStringLiteral("test."));

  EXPECT_EQ(ui_.card->backgroundColor(), QColor(40, 120, 200));
  EXPECT_DOUBLE_EQ(ui_.card->cornerRadius(), 12);
  const VXView::Borders borders = ui_.card->borders();
  EXPECT_TRUE(borders.top);
  EXPECT_TRUE(borders.bottom);
  EXPECT_FALSE(borders.left);
  EXPECT_FALSE(borders.right);
  EXPECT_TRUE(ui_.card->opaqueFlag());
}

TEST_F(FormTest, FinishingTheFormLocalizesItsTexts) {
  EXPECT_EQ(window_.windowTitle(), QStringLiteral("Quilldesk-Test"));
  EXPECT_EQ(ui_.helloLabel->text(), QStringLiteral("Hallo"));
  EXPECT_EQ(ui_.greeting->text(), QStringLiteral("Guten Tag"));  // by its identifier
  EXPECT_EQ(ui_.exportButton->text(), QStringLiteral("Exportieren\u2026"));
  EXPECT_EQ(ui_.exportButton->toolTip(), QStringLiteral("Bibliothek durchsuchen"));
  EXPECT_EQ(ui_.searchButton->text(), QStringLiteral("Search"));  // shows its icon only
  EXPECT_EQ(ui_.choice->itemText(0), QStringLiteral("Abbrechen"));
  EXPECT_EQ(ui_.choice->itemText(1), QStringLiteral("Sichern"));
  EXPECT_EQ(ui_.searchField->placeholderText(), QStringLiteral("Hier tippen"));
  EXPECT_EQ(ui_.box->title(), QStringLiteral("Fenster"));
  EXPECT_EQ(ui_.boxLabel->text(), QStringLiteral("Sichern"));
}

TEST_F(FormTest, MenusLocalizeWithTheirKeyAndToolbarsWithTheWindow) {
  EXPECT_EQ(ui_.fileMenu->title(), QStringLiteral("Ablage"));
  EXPECT_EQ(ui_.openAction->text(), QStringLiteral("Öffnen\u2026"));
  EXPECT_EQ(ui_.toolsMenu->title(), QStringLiteral("Tools"));   // no "localize" key
  EXPECT_EQ(ui_.findAction->text(), QStringLiteral("Finden"));  // a toolbar item of the window
}

TEST_F(FormTest, TheWindowDrawsItsViewsAndIsSavedAsAScreenshot) {
  window_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));

  const QImage card = ui_.card->grab().toImage();
  const QColor cardColour(40, 120, 200);
  EXPECT_EQ(card.pixelColor(card.width() / 2, 2), cardColour);
  // The rounded corner leaves the window background showing.
  EXPECT_NE(card.pixelColor(1, 1), cardColour);
  EXPECT_EQ(card.pixelColor(1, 1), window_.palette().color(QPalette::Window));

  // The card takes the height its contents need: the label in its box is not cut off.
  EXPECT_GE(ui_.boxLabel->height(), ui_.boxLabel->sizeHint().height());

  const QString path = testing::artifactPath(QStringLiteral("uikit_test_window.png"));
  const QPixmap screenshot = window_.grab();
  ASSERT_TRUE(screenshot.save(path));
  const QImage saved(path);
  EXPECT_EQ(saved.size(), screenshot.size());
}

}  // namespace
}  // namespace qd
