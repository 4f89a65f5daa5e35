/*
 * Turns one control-table row into a Qt widget of its kind, parented to the given widget, and
 * returns it for the caller to name and place. Captions are read as UTF-8 with CRLF folded to LF,
 * so one caption can list tab titles, combo entries or label lines. A page stack counts its pages
 * by scanning the whole table for rows that name it as parent. A list view takes its columns from
 * list_columns() by name, and an HTML viewer gets its page from the web profile passed in.
 */
#include "app/control_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <string_view>
#include <vector>

#include "app/widgets/link_label.h"

namespace pagloom {
namespace {

QString caption_text(const char* caption) {
  QString text = QString::fromUtf8(caption);
  // Folding CRLF first keeps carriage returns out of split entries: "A\r\nB" splits into "A" and
  // "B" rather than "A\r" and "B".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// A page stack has as many pages as its children use.
int pages_used_by(std::string_view stack) {
  int count = 0;
  for (const ControlRow& row : control_table()) {
    // The highest page index used plus one: children on pages 0 and 2 give three pages, so page 1
    // exists though empty; a stack no row names as parent gets no pages.
    if (stack == row.parent) count = std::max(count, row.page + 1);
  }
  return count;
}

}  // namespace

QWidget* make_control(const ControlRow& row, QWidget* parent, QWebEngineProfile* profile) {
  const QString caption = caption_text(row.caption);
  switch (row.kind) {
    case ControlKind::TabControl: {
      auto* tabs = new QTabWidget(parent);
      for (const QString& tab : caption.split(QLatin1Char('\n'))) tabs->addTab(new QWidget, tab);
      return tabs;
    }
    case ControlKind::PageStack: {
      auto* stack = new QStackedWidget(parent);
      for (int i = pages_used_by(row.name); i > 0; --i) stack->addWidget(new QWidget);
      return stack;
    }
    case ControlKind::GroupBox:
      return new QGroupBox(caption, parent);
    case ControlKind::Button: {
      auto* button = new QPushButton(caption, parent);
      button->setAutoDefault(false);
      return button;
    }
    case ControlKind::RadioButton:
      return new QRadioButton(caption, parent);
    case ControlKind::CheckBox:
      return new QCheckBox(caption, parent);
    case ControlKind::LineEdit:
      return new QLineEdit(caption, parent);
    case ControlKind::MultiLineEdit: {
      auto* box = new QPlainTextEdit(parent);
      box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      box->setPlainText(caption);
      return box;
    }
    case ControlKind::ListBox: {
      auto* list = new QListWidget(parent);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      return list;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);  // typed text stays text, never a new entry
      // Without a completer, typed text is not completed inline to a matching entry.
      combo->setCompleter(nullptr);
      combo->addItems(caption.split(QLatin1Char('\n')));
      return combo;
    }
    case ControlKind::ListView: {
      auto* view = new QTreeWidget(parent);
      if (row.multi_select) view->setSelectionMode(QAbstractItemView::ExtendedSelection);
      view->setRootIsDecorated(false);
      view->setItemsExpandable(false);
      view->setUniformRowHeights(true);
      QStringList headers;
      std::vector<int> widths;
      for (const ColumnRow& column : list_columns()) {
        // A view's columns are the rows carrying its name, in table order; a view with no such
        // rows ends up with zero columns.
        if (std::string_view(column.list) != row.name) continue;
        headers << QString::fromUtf8(column.header);
        widths.push_back(column.width);
      }
      view->setColumnCount(static_cast<int>(headers.size()));
      view->setHeaderLabels(headers);
      // With stretching off, the last column keeps its table width instead of widening to fill the
      // view.
      view->header()->setStretchLastSection(false);
      for (std::size_t i = 0; i < widths.size(); ++i) view->setColumnWidth(static_cast<int>(i), widths[i]);
      return view;
    }
    case ControlKind::ClipFrame: {
      auto* frame = new QFrame(parent);
      frame->setFrameShape(QFrame::NoFrame);
      return frame;
    }
    case ControlKind::HtmlViewer: {
      auto* view = new QWebEngineView(parent);
      view->setPage(new QWebEnginePage(profile, view));
      return view;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(caption, parent);
      // Multi-line captions start at the top, while a single line is centred vertically in its
      // box.
      label->setAlignment(caption.contains(QLatin1Char('\n')) ? Qt::AlignLeft | Qt::AlignTop
                                                              : Qt::AlignLeft | Qt::AlignVCenter);
      return label;
    }
    case ControlKind::Hyperlink:
      return new LinkLabel(caption, parent);
    case ControlKind::StatusBar: {
      auto* bar = new QFrame(parent);
      bar->setFrameShape(QFrame::StyledPanel);
      bar->setFrameShadow(QFrame::Sunken);
      return bar;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      // Range 0..1 at value 0 shows an empty bar until a caller sets another maximum.
      bar->setRange(0, 1);
      bar->setValue(0);
      return bar;
    }
  }
  // Reached only for a kind outside the listed enumerators; the caller then still gets a plain
  // child widget to place.
  return new QWidget(parent);
}

}  // namespace pagloom
