// The exact text of one control. Qt controls hold QStrings, and a GBK text
// does not always come back from one unchanged: bytes that are no GBK
// character decode to U+FFFD, and a control shows every line break as "\n".
// ExactText remembers the bytes last set, so that reading the control gives
// them back exactly until the user changes what it shows, and it remembers
// the line-break style a multi-line box's text came with, so that the user's
// edits change only the bytes they touch.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "text/text.h"

namespace pagloom {

class ExactText {
 public:
  // How a control shows a text.
  enum class Shape {
    // A line edit, a group box title, a combo box's text: as it is.
    OneLine,
    // A label or a button: a "\r\n" of the text shows as one line break.
    Lines,
    // A multi-line box: a line break in the style of the text set ("\r\n",
    // "\n" or "\r") shows as one line break. The box reports the user's
    // edits (edited()), so its exact text lasts until one.
    Box,
  };

  explicit ExactText(Shape shape = Shape::OneLine) : shape_(shape) {}

  // Remembers `text` as set and gives what the control is to show for it.
  // Once the control shows it, settle() notes what it shows.
  [[nodiscard]] QString set(const Text& text);
  // What the control shows right after a set (a line edit, for one, drops
  // line breaks): while it shows just that, text() gives the bytes set.
  void settle(const QString& shown);
  // `text` added at the end of a Box: gives what to add to what it shows.
  // `shown` gives what the box shows, asked only when no exact text is
  // remembered, which it then becomes.
  [[nodiscard]] QString append(const Text& text, const std::function<QString()>& shown);
  // The user changed the box: the exact text is gone, its line-break style
  // stays.
  void edited() { exact_.reset(); }

  // The control's text as GBK, given what it shows now: the bytes set while
  // they last, else `shown` with the control's line breaks written back.
  [[nodiscard]] Text text(const QString& shown) const;
  // The same in UTF-8, keeping characters GBK cannot hold.
  [[nodiscard]] std::string utf8(const QString& shown) const;

 private:
  [[nodiscard]] bool exact_holds(const QString& shown) const;
  [[nodiscard]] QString for_display(const Text& text) const;
  [[nodiscard]] QString written_back(QString shown) const;

  Shape shape_;
  QString line_break_ = QStringLiteral("\r\n");
  std::optional<Text> exact_;
  QString settled_;  // what a OneLine or Lines control showed after the set
};

// The one line-break style of `text` ("\r\n", "\n" or "\r"); "\r\n", the
// platform's own, when it has no line break or mixes styles.
[[nodiscard]] QString line_break_of(const Text& text);

// Qt lays a paragraph out whole, again on every change and cursor move: a
// line of megabytes takes seconds to show and as long for each key press.
// Such lines are shown cut at kLongestShownLine characters, with a note;
// the text set is kept whole (ExactText) and is what is read back.
inline constexpr qsizetype kLongestShownLine = 100'000;
// `shown` with every line longer than kLongestShownLine cut there and
// marked; nullopt when no line is that long.
[[nodiscard]] std::optional<QString> cut_long_lines(const QString& shown);

}  // namespace pagloom
