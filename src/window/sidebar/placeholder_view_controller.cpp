/*
 * Builds the view shown when there are no documents: a headline, a subline and a flat help button
 * in one column. loadView creates the widgets and keeps the two labels for the accessors, and a
 * click on the button leads through doOpenHelpPage to the import help page.
 */
#include "window/sidebar/placeholder_view_controller.h"

#include "uikit/localize.h"
#include "uikit/open_url.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qd {

QUrl VXPlaceholderViewController::importHelpPage() { return helpPage(QStringLiteral("import")); }

QWidget* VXPlaceholderViewController::loadView() {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("placeholder"));
  auto* column = new QVBoxLayout(view);
  // This stretch and the equal one at the end share the spare height, which keeps the texts in the
  // vertical middle.
  column->addStretch(1);
  // The view owns the label; the QPointer member turns null once the view is destroyed.
  textField_ = new QLabel(localize(QStringLiteral("No Documents")), view);
  textField_->setObjectName(QStringLiteral("textField"));
  textField_->setAlignment(Qt::AlignCenter);
  QFont headline = textField_->font();
  // Scaled from the label's own font, so it follows the user's font size: 10 points become 16.
  headline.setPointSizeF(headline.pointSizeF() * 1.6);
  headline.setBold(true);
  textField_->setFont(headline);
  // Embossed text: a light shadow under a muted colour.
  textField_->setForegroundRole(QPalette::PlaceholderText);
  sublineTextField_ = new QLabel(localize(QStringLiteral("Drop PDF files, scans or mails here to import them.")), view);
  sublineTextField_->setObjectName(QStringLiteral("sublineTextField"));
  sublineTextField_->setAlignment(Qt::AlignCenter);
  sublineTextField_->setForegroundRole(QPalette::PlaceholderText);
  auto* help = new QPushButton(localize(QStringLiteral("How to import documents")), view);
  help->setObjectName(QStringLiteral("helpButton"));
  help->setFlat(true);
  connect(help, &QPushButton::clicked, this, &VXPlaceholderViewController::doOpenHelpPage);
  column->addWidget(textField_);
  column->addWidget(sublineTextField_);
  column->addWidget(help, 0, Qt::AlignCenter);
  column->addStretch(1);
  return view;
}

void VXPlaceholderViewController::doOpenHelpPage() { qyOpenUrl(importHelpPage()); }

}  // namespace qd
