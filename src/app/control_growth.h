// The window's controls at any window size. At the control table's size each
// control stands where its row says; in a larger window it moves and grows by
// its growth row's share of its parent's extra size (control_table.h).
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <string_view>
#include <vector>

#include "app/control_table.h"

class QWidget;

namespace pagloom {

inline constexpr GrowthRow kNoGrowth{"", 0, 0, 0, 0};

// The growth row of the control `name`; kNoGrowth when it has none.
[[nodiscard]] const GrowthRow& growth_of(std::string_view name);

// `place`, the table's place in a parent of the table's size, in a parent
// that is `extra` larger (a smaller one counts as the table's size). Edges
// are computed each on its own, so controls that share an edge at the
// table's size share it at any size.
[[nodiscard]] QRect grown_place(const QRect& place, const GrowthRow& growth, QSize extra);

// Keeps the controls that grow placed in their parents: the window, group
// boxes and the clip frame. (Controls on the pages of tab controls are
// TabPlacement's.)
class GrowthPlacement final : public QObject {
 public:
  using QObject::QObject;

  // `widget` stands at `place` in `parent`, whose table size is `parent_size`.
  void add(QWidget* widget, QWidget* parent, QSize parent_size, const QRect& place, const GrowthRow& growth);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Child {
    QPointer<QWidget> widget;
    QWidget* parent;
    QSize parent_size;
    QRect place;
    GrowthRow growth;
  };

  std::vector<Child> children_;
};

}  // namespace pagloom
