/*
 * Moves and grows controls with their parent. growth_of finds a control's row by name, and
 * grown_place maps its table rectangle into a larger parent. GrowthPlacement records each added
 * control and reapplies grown_place when a watched parent is resized.
 */
#include "app/control_growth.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace pagloom {

const GrowthRow& growth_of(std::string_view name) {
  const auto rows = growth_table();
  const auto it =
      std::find_if(rows.begin(), rows.end(), [name](const GrowthRow& row) { return row.name == name; });
  return it == rows.end() ? kNoGrowth : *it;
}

QRect grown_place(const QRect& place, const GrowthRow& growth, QSize extra) {
  const int dw = std::max(extra.width(), 0);
  const int dh = std::max(extra.height(), 0);
  // Each edge moves by its share of the extra, in sixths, with integer division: x=3, w=3 and 100
  // extra pixels move the left edge 50 and the right edge 100, so the control becomes 50 wider.
  const int left = place.x() + growth.x * dw / kGrowthParts;
  const int top = place.y() + growth.y * dh / kGrowthParts;
  const int right = place.x() + place.width() + (growth.x + growth.w) * dw / kGrowthParts;
  const int bottom = place.y() + place.height() + (growth.y + growth.h) * dh / kGrowthParts;
  return {left, top, right - left, bottom - top};
}

void GrowthPlacement::add(QWidget* widget, QWidget* parent, QSize parent_size, const QRect& place,
                          const GrowthRow& growth) {
  const bool watched = std::any_of(children_.begin(), children_.end(),
                                   [parent](const Child& child) { return child.parent == parent; });
  children_.push_back({widget, parent, parent_size, place, growth});
  // A parent gets one filter, installed with its first child, so each resize repositions all of
  // its children in one pass.
  if (!watched) parent->installEventFilter(this);
  widget->setGeometry(grown_place(place, growth, parent->size() - parent_size));
}

bool GrowthPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    for (const Child& child : children_) {
      // A deleted widget reads as null through QPointer and is skipped.
      if (child.parent != watched || !child.widget) continue;
      child.widget->setGeometry(
          grown_place(child.place, child.growth, child.parent->size() - child.parent_size));
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace pagloom
