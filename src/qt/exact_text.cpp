/*
 * Converts between a control's GBK bytes and what it shows. It swaps a Lines or Box control's
 * line-break style for "\n" and back, and gives back the bytes last set until the shown text
 * differs from the settled one (OneLine, Lines) or the box reports an edit. It also cuts over-long
 * lines for display.
 */
#include "qt/exact_text.h"

#include "qt/gbk.h"

namespace pagloom {

QString line_break_of(const Text& text) {
  bool crlf = false, lf = false, cr = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "\r\n" counts once and its "\n" is skipped, so "a\r\nb" marks only crlf.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      crlf = true;
      ++i;
    } else if (text[i] == '\n') {
      lf = true;
    } else if (text[i] == '\r') {
      cr = true;
    }
  }
  // A style wins only when it is the only one: "a\nb\r\nc" mixes two and gives "\r\n".
  if (lf && !crlf && !cr) return QStringLiteral("\n");
  if (cr && !crlf && !lf) return QStringLiteral("\r");
  return QStringLiteral("\r\n");
}

QString ExactText::for_display(const Text& text) const {
  QString s = from_gbk(text);
  if (shape_ != Shape::OneLine && line_break_ != QStringLiteral("\n"))
    s.replace(line_break_, QStringLiteral("\n"));
  return s;
}

QString ExactText::written_back(QString shown) const {
  if (shape_ != Shape::OneLine && line_break_ != QStringLiteral("\n"))
    shown.replace(QLatin1Char('\n'), line_break_);
  return shown;
}

QString ExactText::set(const Text& text) {
  // A box keeps the line-break style of the text it was given.
  if (shape_ == Shape::Box) line_break_ = line_break_of(text);
  exact_ = text;
  settled_.clear();
  return for_display(text);
}

void ExactText::settle(const QString& shown) {
  if (shape_ != Shape::Box) settled_ = shown;
}

QString ExactText::append(const Text& text, const std::function<QString()>& shown) {
  // The shown text becomes the exact base only when none is remembered, so an append after an edit
  // keeps what the user typed.
  if (!exact_) exact_ = to_gbk(written_back(shown()));
  *exact_ += text;
  return for_display(text);
}

bool ExactText::exact_holds(const QString& shown) const {
  // A Box loses its bytes only through edited(); the others keep them while the control shows
  // exactly what it showed after the set.
  return exact_ && (shape_ == Shape::Box || shown == settled_);
}

Text ExactText::text(const QString& shown) const {
  if (exact_holds(shown)) return *exact_;
  return to_gbk(written_back(shown));
}

std::string ExactText::utf8(const QString& shown) const {
  if (exact_holds(shown)) return from_gbk(*exact_).toStdString();
  return written_back(shown).toStdString();
}

std::optional<QString> cut_long_lines(const QString& shown) {
  if (shown.size() <= kLongestShownLine) return std::nullopt;
  QString out;
  bool cut = false;
  // `<=` gives a text ending in "\n" one more pass over its empty last line; a 150000-character
  // line keeps its first 100000 plus the note.
  for (qsizetype start = 0; start <= shown.size();) {
    qsizetype end = shown.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = shown.size();
    const qsizetype length = end - start;
    if (length > kLongestShownLine) {
      cut = true;
      out += QStringView(shown).mid(start, kLongestShownLine);
      out += QStringLiteral("……【此行共%1个字符，过长，只显示前%2个；本框只读，保存时原样保留全部内容】")
                 .arg(length)
                 .arg(kLongestShownLine);
    } else {
      out += QStringView(shown).mid(start, length);
    }
    if (end < shown.size()) out += QLatin1Char('\n');
    start = end + 1;
  }
  if (!cut) return std::nullopt;
  return out;
}

}  // namespace pagloom
