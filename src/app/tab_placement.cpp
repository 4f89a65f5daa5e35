/*
 * Keeps each added child widget at its table place as its tab control's pages move or grow. add
 * only records children, and start must follow every add: start watches each page and its parent
 * for moves and resizes, follows the tab control's current-page changes, and places every child
 * once. Both kinds of event lead to place_children, which works out each child's place again.
 */
#include "app/tab_placement.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "app/control_growth.h"
#include "qt/page_container.h"

namespace pagloom {

void TabPlacement::add(QWidget* widget, QWidget* tab_control, QWidget* page, int page_index,
                       const QRect& place, bool hidden, QSize tab_size, const GrowthRow& growth) {
  children_.push_back({widget, tab_control, page, page_index, place, hidden, tab_size, growth});
}

void TabPlacement::start() {
  for (const TabChild& child : children_) {
    for (QObject* source :
         {static_cast<QObject*>(child.page), static_cast<QObject*>(child.page->parentWidget())}) {
      // A holder shared by several pages is watched once, for the tab control of the first child
      // that names it.
      if (sources_.contains(source)) continue;
      sources_.insert(source, child.tab_control);
      source->installEventFilter(this);
    }
  }
  std::vector<QWidget*> tab_controls;
  for (const TabChild& child : children_) {
    if (std::find(tab_controls.begin(), tab_controls.end(), child.tab_control) != tab_controls.end())
      continue;
    tab_controls.push_back(child.tab_control);
    QWidget* tab = child.tab_control;
    page_container::on_current_changed(tab, this, [this, tab] { place_children(tab); });
    place_children(tab);
  }
}

void TabPlacement::place_children(QWidget* tab_control) {
  for (TabChild& child : children_) {
    // The QPointer reads null once the widget is deleted, so a deleted child is skipped.
    if (child.tab_control != tab_control || !child.widget) continue;
    const QRect place = grown_place(child.place, child.growth, tab_control->size() - child.tab_size);
    const QRect on_page = place.translated(-child.page->mapTo(tab_control, QPoint(0, 0)));
    // For example, a page at (0,24) in its tab control and a place with top 10 give an on-page top
    // of -14, so the child goes into the strip.
    const bool in_strip = on_page.top() < 0;
    QWidget* parent = in_strip ? tab_control : child.page;
    const bool moved = child.widget->parentWidget() != parent;
    if (moved) child.widget->setParent(parent);
    child.widget->setGeometry(in_strip ? place : on_page);
    if (in_strip) {
      // The tab control does not hide strip children along with their page, so each is shown only
      // while its page is current.
      child.widget->setVisible(!child.hidden && page_container::current(tab_control) == child.page_index);
      child.widget->raise();
    } else if (moved) {
      child.widget->setVisible(!child.hidden);
    }
  }
}

bool TabPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
    if (auto it = sources_.constFind(watched); it != sources_.constEnd()) place_children(it.value());
  }
  // Events pass on unchanged; the filter never consumes them.
  return QObject::eventFilter(watched, event);
}

}  // namespace pagloom
