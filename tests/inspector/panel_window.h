// A shown, active window for panel tests: the panel's view on top, and a plain field below it
// that takes the focus when a test ends an edit.

#ifndef QUILLDESK_TESTS_INSPECTOR_PANEL_WINDOW_H_
#define QUILLDESK_TESTS_INSPECTOR_PANEL_WINDOW_H_

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace qd::testing {

class PanelWindow : public QWidget {
 public:
  explicit PanelWindow(int width = 330) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    layout->addWidget(elsewhere_);
    content_->setMinimumHeight(600);
    resize(width, 700);
    show();
    QApplication::setActiveWindow(this);
    (void)QTest::qWaitForWindowActive(this);
  }
  // Places the view below the views hosted before, at the window's width and its own height.
  void host(QWidget* view) {
    int y = 0;
    for (QWidget* hosted : content_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) y = std::max(y, hosted->geometry().bottom() + 1);
    view->setParent(content_);
    view->setGeometry(0, y, width(), view->height());
    view->show();
  }
  // Ends the editing of the focused field by focusing the field outside the panel.
  void endEditing() {
    elsewhere_->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
  QLineEdit* elsewhere() const { return elsewhere_; }

 private:
  QWidget* content_ = new QWidget(this);
  QLineEdit* elsewhere_ = new QLineEdit(this);
};

// Replaces what a field shows by typing text, as a user does.
inline void typeInto(QWidget* field, const QString& text) {
  field->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
  else QTest::keyClicks(field, text);
}

}  // namespace qd::testing

#endif  // QUILLDESK_TESTS_INSPECTOR_PANEL_WINDOW_H_
