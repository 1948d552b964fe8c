// VXFilterView: the row of the filter bar's buttons. It places its visible children from the
// left, in their order, each sized to its content and 6 points after the one before; heights
// and vertical places stay as they are. Main thread only.

#ifndef QUILLDESK_WINDOW_FILTER_VX_FILTER_VIEW_H_
#define QUILLDESK_WINDOW_FILTER_VX_FILTER_VIEW_H_

#include "uikit/vx_view.h"

namespace qd {

class VXFilterView : public VXView {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 6;

  using VXView::VXView;

  void updateLayout();
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_FILTER_VX_FILTER_VIEW_H_
