// The exact-text memory of the window's text controls: the bytes set come
// back byte for byte while the control shows what it was given, whatever
// QString makes of them; a multi-line box keeps its text's line-break style
// through the user's edits; long lines are shown cut.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "qt/exact_text.h"
#include "qt/gbk.h"

namespace pagloom::testing {
namespace {

using Shape = ExactText::Shape;

// "中文" in GBK.
const Text kChinese = "\xD6\xD0\xCE\xC4";

// Texts that QString cannot carry back to the same bytes: a lone lead byte,
// a lead byte followed by no valid trail byte.
struct Lossy {
  const char* name;
  Text bytes;
};
const Lossy kLossy[] = {
    {"lone lead byte at the end", "abc\x81"},
    {"lead byte before a space", "\xA1 x"},
    {"lead byte before a line break", "\xD6\r\n" + kChinese},
    {"two lead bytes", "\x81\x81\x81"},
};

TEST(ExactText, GivesBackBytesQStringCannotWhileTheControlShowsWhatItGot) {
  for (const Lossy& c : kLossy) {
    SCOPED_TRACE(c.name);
    // Without the memory the bytes do not come back.
    ASSERT_NE(to_gbk(from_gbk(c.bytes)), c.bytes);
    for (Shape shape : {Shape::OneLine, Shape::Lines, Shape::Box}) {
      ExactText exact(shape);
      const QString shown = exact.set(c.bytes);
      exact.settle(shown);
      EXPECT_EQ(exact.text(shown), c.bytes);
      EXPECT_EQ(exact.utf8(shown), from_gbk(c.bytes).toStdString());
    }
  }
}

// A one-line control or a label has no edit signal: what it shows now is
// compared with what it showed right after the set.
TEST(ExactText, ALabelOrLineEditShowingSomethingElseIsReadFromWhatItShows) {
  for (Shape shape : {Shape::OneLine, Shape::Lines}) {
    ExactText exact(shape);
    const QString shown = exact.set("abc\x81");
    exact.settle(shown);
    EXPECT_EQ(exact.text(QStringLiteral("typed")), "typed");
    EXPECT_EQ(exact.text(shown + QStringLiteral("!")), to_gbk(shown + QStringLiteral("!")));
    // Back to what it showed after the set: the bytes set again.
    EXPECT_EQ(exact.text(shown), "abc\x81");
  }
}

// A box reports edits; until one, its exact text holds even where it shows
// something else (a long line shown cut).
TEST(ExactText, ABoxKeepsItsTextUntilTheUserEditsIt) {
  ExactText exact(Shape::Box);
  const Text whole = Text(kLongestShownLine + 10, 'x') + "\x81";
  const QString shown = exact.set(whole);
  EXPECT_EQ(exact.text(QStringLiteral("xxx (cut)")), whole);
  exact.edited();
  EXPECT_EQ(exact.text(shown), to_gbk(shown));
  EXPECT_NE(exact.text(shown), whole);
}

struct LineBreakCase {
  const char* name;
  Text set;
  QString shown;       // what the box shows for it
  QString after_edit;  // what it shows once the user has typed
  Text read_back;      // the text then
};

TEST(ExactText, ABoxWritesTheUsersLineBreaksInTheStyleOfTheTextSet) {
  const LineBreakCase cases[] = {
      {"CR LF", "a\r\nb", QStringLiteral("a\nb"), QStringLiteral("a\nb\nc"), "a\r\nb\r\nc"},
      {"LF", "a\nb", QStringLiteral("a\nb"), QStringLiteral("a\nb\nc"), "a\nb\nc"},
      {"CR", "a\rb", QStringLiteral("a\nb"), QStringLiteral("a\nb\nc"), "a\rb\rc"},
      {"mixed: CR LF", "a\r\nb\nc", QStringLiteral("a\nb\nc"), QStringLiteral("a\nb\nc!"), "a\r\nb\r\nc!"},
      {"no line break: CR LF", "ab", QStringLiteral("ab"), QStringLiteral("ab\nc"), "ab\r\nc"},
      {"trailing LF", "a\n", QStringLiteral("a\n"), QStringLiteral("a\n\n"), "a\n\n"},
  };
  for (const LineBreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExactText exact(Shape::Box);
    EXPECT_EQ(exact.set(c.set), c.shown);
    EXPECT_EQ(exact.text(c.shown), c.set);
    exact.edited();
    EXPECT_EQ(exact.text(c.after_edit), c.read_back);
    EXPECT_EQ(exact.utf8(c.after_edit), c.read_back);
    // The style outlives the edit: a further edit is written the same way.
    exact.edited();
    EXPECT_EQ(exact.text(c.after_edit), c.read_back);
  }
}

// Labels and buttons show a CR LF as a line break and give it back as CR LF;
// a one-line control leaves line breaks as they are.
TEST(ExactText, LabelsShowCrLfAsALineBreakAndOneLineControlsLeaveItAlone) {
  ExactText label(Shape::Lines);
  EXPECT_EQ(label.set("a\r\nb"), QStringLiteral("a\nb"));
  EXPECT_EQ(label.text(QStringLiteral("x\ny")), "x\r\ny");
  ExactText edit(Shape::OneLine);
  EXPECT_EQ(edit.set("a\r\nb"), QStringLiteral("a\r\nb"));
  EXPECT_EQ(edit.text(QStringLiteral("x\ny")), "x\ny");
}

// A box the program never set takes CR LF as its style.
TEST(ExactText, AnUntouchedBoxReadsWithCrLf) {
  const ExactText exact(Shape::Box);
  EXPECT_EQ(exact.text(QStringLiteral("a\nb")), "a\r\nb");
}

TEST(ExactText, CharactersGbkCannotHoldSurviveInUtf8Only) {
  ExactText exact(Shape::Box);
  (void)exact.set("a\nb");
  exact.edited();
  const QString typed = QStringLiteral("a\nb \U0001F600");
  EXPECT_EQ(exact.utf8(typed), "a\nb \xF0\x9F\x98\x80");
  EXPECT_EQ(exact.text(typed), "a\nb ?");
}

struct AppendCase {
  const char* name;
  std::optional<Text> set;  // nothing: the box was never set
  bool edited_after_set;
  QString shown;  // what the box shows before the append
  Text appended;
  QString added;  // what goes at the end of the box
  Text read_back;
};

TEST(ExactText, AppendingKeepsTheWholeTextExact) {
  const AppendCase cases[] = {
      {"never set: from what it shows", std::nullopt, false, QStringLiteral("x\ny"), "z\r\n",
       QStringLiteral("z\n"), "x\r\nyz\r\n"},
      {"after a set: onto the bytes set", Text("a\x81\r\n"), false, QString(), "b\x81\r\n",
       QString::fromUtf8("b\xEF\xBF\xBD\n"), "a\x81\r\nb\x81\r\n"},
      {"LF style stays LF", Text("a\n"), false, QString(), "b\n", QStringLiteral("b\n"), "a\nb\n"},
      {"after an edit: from what it shows", Text("a\x81\n"), true, QStringLiteral("typed\n"), "b\n",
       QStringLiteral("b\n"), "typed\nb\n"},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExactText exact(Shape::Box);
    if (c.set) (void)exact.set(*c.set);
    if (c.edited_after_set) exact.edited();
    bool asked = false;
    const QString added = exact.append(c.appended, [&] {
      asked = true;
      return c.shown;
    });
    EXPECT_EQ(added, c.added);
    // What the box shows is read only when nothing exact is remembered: a
    // long log is not copied out of the box for every line.
    EXPECT_EQ(asked, !c.set || c.edited_after_set);
    EXPECT_EQ(exact.text(QStringLiteral("whatever it shows")), c.read_back);
  }
}

TEST(LineBreakOf, NamesTheTextsOneStyleOrCrLf) {
  const std::pair<Text, QString> cases[] = {
      {"", QStringLiteral("\r\n")},           {"a", QStringLiteral("\r\n")},
      {"a\r\nb\r\n", QStringLiteral("\r\n")}, {"a\nb\n", QStringLiteral("\n")},
      {"a\rb\r", QStringLiteral("\r")},       {"a\r\nb\n", QStringLiteral("\r\n")},
      {"a\nb\r", QStringLiteral("\r\n")},     {"\n\r", QStringLiteral("\r\n")},
  };
  for (const auto& [text, style] : cases) EXPECT_EQ(line_break_of(text), style) << text;
}

TEST(CutLongLines, CutsOnlyLinesOverTheLimit) {
  const QString at_limit(kLongestShownLine, QLatin1Char('a'));
  const QString over(kLongestShownLine + 1, QLatin1Char('b'));
  EXPECT_FALSE(cut_long_lines(at_limit));
  EXPECT_FALSE(cut_long_lines(at_limit + QStringLiteral("\n") + at_limit));

  const std::optional<QString> cut =
      cut_long_lines(QStringLiteral("first\n") + over + QStringLiteral("\nlast"));
  ASSERT_TRUE(cut);
  const QStringList lines = cut->split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("first"));
  EXPECT_TRUE(lines[1].startsWith(QString(kLongestShownLine, QLatin1Char('b')) + QStringLiteral("……")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("此行共100001个字符")));
  EXPECT_EQ(lines[2], QStringLiteral("last"));
}

}  // namespace
}  // namespace pagloom::testing
