/*
 * Supplies the form of a panel whose other behaviour comes from VXInfoPanel unchanged.
 */
#include "inspector/panels/vx_info_title.h"

#include "ui_vx_info_title.h"

namespace qd {

VXInfoTitle::VXInfoTitle(QObject* parent) : VXInfoPanel(parent) {}
VXInfoTitle::~VXInfoTitle() = default;

QWidget* VXInfoTitle::loadView() { return loadForm(ui_); }

}  // namespace qd
