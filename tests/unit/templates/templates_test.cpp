// Template store, loading into the editor fields, and the editor commands,
// over the in-memory file system. Literals here are GBK bytes.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "fakes/fake_context.h"
#include "templates/sample_preview.h"
#include "templates/template_commands.h"
#include "templates/template_store.h"

namespace pagloom {
namespace {

using testing::FakeWorld;

constexpr char kStore[] = "/run/单页生成/模板/";

class Templates : public ::testing::Test {
 protected:
  FakeWorld w;

  void add_template(const Text& name, std::string_view content) {
    w.files.add_file(text_concat(kStore, name, "/模板文件.htm"), content);
  }
  void scan_and_select(int index) {
    scan_templates(w.ctx);
    w.ui.list_select(kTemplateList, index);
  }
  // Editor field n: 2 the name, 3 the head, 4 the loop code, 5 the tail.
  Text field(int n) const {
    const TextControl fields[] = {kTemplateNameBox, kHeadBox, kLoopBox, kTailBox};
    return w.ui.text(fields[n - 2]);
  }
};

TEST_F(Templates, ScanListsFoldersOnlyInByteOrderAndSelectsTheFirst) {
  w.files.add_folder(text_concat(kStore, "高贵大气"));
  w.files.add_folder(text_concat(kStore, ".backup"));
  w.files.add_folder(text_concat(kStore, "Alpha"));
  w.files.add_file(text_concat(kStore, "readme.txt"), "x");
  scan_templates(w.ctx);
  const auto& box = w.ui.list_boxes[kTemplateList];
  EXPECT_EQ(box.items, (std::vector<Text>{"Alpha", "高贵大气"}));
  EXPECT_EQ(box.selected, 0);
  EXPECT_EQ(field(2), "");  // selecting item 0 loads nothing
}

TEST_F(Templates, ScanOfAMissingStoreLeavesTheListEmpty) {
  scan_templates(w.ctx);
  EXPECT_TRUE(w.ui.list_boxes[kTemplateList].items.empty());
  EXPECT_EQ(w.ui.list_selected(kTemplateList), -1);
}

TEST_F(Templates, PresenceTestsIgnoreFoldersOfTheFilesName) {
  add_template("a", "x");
  w.files.add_folder(text_concat(kStore, "a/效果预览.htm"));
  scan_and_select(0);
  EXPECT_TRUE(has_template_file(w.ctx));
  EXPECT_FALSE(has_preview_file(w.ctx));
}

struct SplitCase {
  std::string file, head, loop, tail;
};

TEST_F(Templates, LoadSplitsHeadLoopAndTail) {
  const std::vector<SplitCase> cases = {
      {"H[#商品循环开始#]L[#商品循环结束#]E", "H", "L", "E"},
      {"[#商品循环开始#]L[#商品循环结束#]", "", "L", ""},
      // No loop-end marker closes the loop code: what follows the loop-start
      // marker goes to the tail, so a save keeps it.
      {"H[#商品循环开始#]L", "H", "", "L"},
      // A loop-end marker before the loop-start marker belongs to the head.
      {"[#商品循环结束#][#商品循环开始#]", "[#商品循环结束#]", "", ""},
      {"A[#商品循环结束#]B[#商品循环开始#]L[#商品循环结束#]T", "A[#商品循环结束#]B", "L", "T"},
      // Neither marker: the whole text is the tail.
      {"<html></html>", "", "", "<html></html>"},
      // No loop-start marker: the loop code is cut from byte 15 on.
      {"0123456789ABCDEFG[#商品循环结束#]T", "", "EFG", "T"},
      // Only the first pair delimits the loop; a second pair is tail.
      {"H[#商品循环开始#]A[#商品循环结束#]B[#商品循环开始#]C[#商品循环结束#]D", "H", "A",
       "B[#商品循环开始#]C[#商品循环结束#]D"},
      // The tail reaches the end of the file, its last bytes included.
      {"H[#商品循环开始#]L[#商品循环结束#]</body></html>\r\n", "H", "L", "</body></html>\r\n"},
      {"H[#商品循环开始#]L[#商品循环结束#]x", "H", "L", "x"},
      {std::string("H[#商品循环开始#]L[#商品循环结束#]ab\0cd", 39), "H", "L", "ab"},
  };
  for (const auto& c : cases) {
    add_template("t", c.file);
    w.ui.list_clear(kTemplateList);
    scan_and_select(0);
    load_template_into_editor(w.ctx);
    EXPECT_EQ(field(2), "t");
    EXPECT_EQ(field(3), c.head) << c.file;
    EXPECT_EQ(field(4), c.loop) << c.file;
    EXPECT_EQ(field(5), c.tail) << c.file;
  }
}

TEST_F(Templates, SaveAndReloadRoundTripsTheFileByteForByte) {
  const std::string original =
      "<html>\r\n[#关键词#][#商品循环开始#]<li>[#商品标题#]</li>[#商品循环结束#]</ul>\r\n</html>";
  add_template("a", original);
  scan_and_select(0);
  load_template_into_editor(w.ctx);
  save_template(w.ctx);
  EXPECT_EQ(w.files.content(text_concat(kStore, "a/模板文件.htm")), original);
  EXPECT_EQ(w.ui.messages, (std::vector<Text>{"保存模板成功"}));
  // Saved and loaded again, nothing moves.
  reload_template(w.ctx);
  save_template(w.ctx);
  EXPECT_EQ(w.files.content(text_concat(kStore, "a/模板文件.htm")), original);
}

// Random texts built from markers, pieces of markers, GBK characters (one
// with the trail byte 0x5C) and every line-break style.
class TemplateRoundTrip : public Templates {
 protected:
  std::mt19937 random{20261211};

  Text random_text(bool whole_characters) {
    static const std::vector<std::string> pieces = {"[#商品循环开始#]",
                                                    "[#商品循环结束#]",
                                                    "[#商品循环",
                                                    "#]",
                                                    "[#",
                                                    "x",
                                                    "红",
                                                    "\xB1\x5C",
                                                    "\r\n",
                                                    "\n",
                                                    "\r",
                                                    "</html>",
                                                    "0123456789"};
    Text t;
    const int length = std::uniform_int_distribution<int>(0, 8)(random);
    for (int i = 0; i < length; ++i) {
      if (!whole_characters && std::uniform_int_distribution<int>(0, 9)(random) == 0) t += "\xB1";
      t += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    }
    return t;
  }

  // Loads the template file `content` into the fields and saves them back;
  // returns the file's bytes after the save.
  Text load_and_save(const Text& content) {
    add_template("t", content);
    w.ui.list_clear(kTemplateList);
    scan_and_select(0);
    load_template_into_editor(w.ctx);
    save_template(w.ctx);
    return w.files.content(text_concat(kStore, "t/模板文件.htm"));
  }
};

TEST_F(TemplateRoundTrip, EveryFileTheSaveWritesLoadsAndSavesToTheSameBytes) {
  for (int round = 0; round < 3000; ++round) {
    // What a save writes: any head, loop code and tail, markers inside included.
    const Text file = text_concat(random_text(true), "[#商品循环开始#]", random_text(true),
                                  "[#商品循环结束#]", random_text(true));
    ASSERT_EQ(load_and_save(file), file);
  }
}

TEST_F(TemplateRoundTrip, AnyFileIsStableFromItsFirstSave) {
  for (int round = 0; round < 3000; ++round) {
    const Text file = random_text(false);
    const Text saved = load_and_save(file);
    ASSERT_EQ(load_and_save(saved), saved) << "file: " << file;
    // Nothing after the head is dropped unless the loop code was cut from
    // byte 15 of a file without a loop-start marker.
    if (text_find(file, "[#商品循环开始#]") != -1) {
      EXPECT_GE(saved.size(), file.size()) << file;
    }
  }
}

TEST_F(Templates, SaveUnderANewNameCreatesItsFolderAndRescans) {
  add_template("b", "x");
  w.files.add_file(text_concat(kStore, "b/效果预览.htm"), "preview");
  scan_and_select(0);
  w.ui.set_text(kTemplateNameBox, "新模板");
  w.ui.set_text(kHeadBox, "H");
  w.ui.set_text(kLoopBox, "");
  w.ui.set_text(kTailBox, "T");
  save_template(w.ctx);
  EXPECT_EQ(w.files.content(text_concat(kStore, "新模板/模板文件.htm")),
            "H[#商品循环开始#][#商品循环结束#]T");
  EXPECT_EQ(w.ui.list_boxes[kTemplateList].items, (std::vector<Text>{"b", "新模板"}));
  // The list selects the saved template, so that the next run uses it.
  EXPECT_EQ(w.ui.list_selected(kTemplateList), 1);
  EXPECT_EQ(field(3), "H");
  EXPECT_EQ(w.files.content(text_concat(kStore, "b/效果预览.htm")), "preview");
}

TEST_F(Templates, SaveRefusesNamesThatLeaveTheStore) {
  // A template "€" (0x80, one character for the decoder) is already there:
  // names built on it must not reach its parent or grow folders inside it.
  w.files.add_folder("/run/单页生成/模板/\x80");
  const Text names[] = {"",        ".",       "..",     "a/b",    "..\\x",  "/etc", "\x80/..",
                        "\x80\\x", "\xD2/..", "..\x81", "ok\x81", "a\x01b", "a\tb", "\x7F"};
  const auto folders = w.files.folders;
  for (const Text& name : names) {
    SCOPED_TRACE(name);
    w.ui.messages.clear();
    w.ui.set_text(kTemplateNameBox, name);
    const int writes = w.files.writes;
    save_template(w.ctx);
    EXPECT_EQ(w.files.writes, writes);
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_NE(w.ui.messages[0], "保存模板成功");
  }
  EXPECT_TRUE(w.files.files.empty());
  EXPECT_EQ(w.files.folders, folders);
}

TEST_F(Templates, SaveAcceptsNamesWhoseTrailByteLooksLikeASeparator) {
  w.files.add_folder("/run/单页生成/模板");
  for (const Text& name : {Text("\xB1\x5C"), Text("\x80"), Text("高贵大气")}) {
    SCOPED_TRACE(name);
    w.ui.set_text(kTemplateNameBox, name);
    save_template(w.ctx);
    EXPECT_TRUE(w.files.has_file(text_concat(kStore, name, "/模板文件.htm")));
    EXPECT_EQ(w.ui.messages.back(), "保存模板成功");
  }
}

TEST_F(Templates, AFailedSaveKeepsTheOldTemplate) {
  const std::string original = "H[#商品循环开始#]L[#商品循环结束#]T";
  add_template("a", original);
  scan_and_select(0);
  load_template_into_editor(w.ctx);
  w.ui.set_text(kLoopBox, "new loop");
  w.files.read_only.insert(w.files.normalise(text_concat(kStore, "a/模板文件.htm")));
  save_template(w.ctx);
  EXPECT_EQ(w.files.content(text_concat(kStore, "a/模板文件.htm")), original);
  ASSERT_EQ(w.ui.messages.size(), 1u);
  EXPECT_NE(w.ui.messages[0], "保存模板成功");
}

TEST_F(Templates, AFailedWriteIsNotReportedAsSuccess) {
  // No templates folder: the folder cannot be created, the write fails.
  w.ui.set_text(kTemplateNameBox, "a");
  save_template(w.ctx);
  ASSERT_EQ(w.ui.messages.size(), 1u);
  EXPECT_EQ(w.ui.messages[0],
            "保存模板失败：无法写入模板文件，请检查“/run/单页生成/模板”文件夹是否存在并且可以写入。");
}

TEST_F(Templates, NewTemplateEmptiesTheFieldsOnly) {
  add_template("a", "H[#商品循环开始#]L[#商品循环结束#]T");
  scan_and_select(0);
  load_template_into_editor(w.ctx);
  new_template(w.ctx);
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(field(n), "");
  EXPECT_EQ(w.ui.list_selected(kTemplateList), 0);
}

TEST_F(Templates, PageCommandsLoadOrExplain) {
  add_template("a", "H[#商品循环开始#]L[#商品循环结束#]T");
  scan_and_select(0);

  show_template_editor(w.ctx);
  EXPECT_EQ(w.ui.page(kInnerPages), 1);
  EXPECT_EQ(field(4), "L");

  // No preview page: the editor's template with sample products, the page
  // switched, the fields kept.
  w.files.add_folder("/tmp/pagloom");
  w.ui.set_text(kLoopBox, "edited");
  show_preview(w.ctx);
  EXPECT_EQ(w.ui.page(kInnerPages), 3);
  EXPECT_EQ(field(4), "edited");
  EXPECT_TRUE(w.ui.messages.empty());
  EXPECT_EQ(w.ui.current_address(kPreviewViewer), "/tmp/pagloom/模板预览.htm");
  EXPECT_EQ(w.files.content("/tmp/pagloom/模板预览.htm"), "HeditededitededitedT");

  // Switching pages keeps the edits.
  w.files.add_file(text_concat(kStore, "a/效果预览.htm"), "p");
  show_preview(w.ctx);
  EXPECT_EQ(w.ui.current_address(kPreviewViewer), "/run/单页生成/模板/a/效果预览.htm");
  EXPECT_EQ(field(4), "edited");
  show_template_editor(w.ctx);
  EXPECT_EQ(field(4), "edited");
  EXPECT_TRUE(w.ui.questions.empty());
}

// ---- unsaved edits: asked before they would be lost ----

struct UnsavedCase {
  const char* name;
  void (*command)(Context&);
  int choice;       // 0 保存, 1 不保存, 2 取消
  Text loop_after;  // 编辑框4 afterwards
  Text file_a;      // a's template file afterwards
  int selected;     // 列表框1 afterwards
};

class UnsavedEdits : public ::testing::TestWithParam<UnsavedCase> {};

TEST_P(UnsavedEdits, AreSavedDroppedOrKept) {
  FakeWorld w;
  const UnsavedCase& c = GetParam();
  w.files.add_file(text_concat(kStore, "a/模板文件.htm"), "H[#商品循环开始#]L[#商品循环结束#]T");
  w.files.add_file(text_concat(kStore, "b/模板文件.htm"), "[#商品循环开始#]B[#商品循环结束#]");
  scan_templates(w.ctx);
  load_template_into_editor(w.ctx);
  w.ui.set_text(kLoopBox, "edited");
  w.ui.list_select(kTemplateList, 1);  // the user picks b, for select_template
  w.ui.choices = {c.choice};
  c.command(w.ctx);
  EXPECT_EQ(w.ui.questions, std::vector<Text>{"模板有未保存的修改，要保存吗？"});
  EXPECT_EQ(w.ui.text(kLoopBox), c.loop_after);
  EXPECT_EQ(w.files.content(text_concat(kStore, "a/模板文件.htm")), c.file_a);
  EXPECT_EQ(w.ui.list_selected(kTemplateList), c.selected);
}

const Text kOldA = "H[#商品循环开始#]L[#商品循环结束#]T";
const Text kEditedA = "H[#商品循环开始#]edited[#商品循环结束#]T";

INSTANTIATE_TEST_SUITE_P(
    Commands, UnsavedEdits,
    ::testing::Values(  // A save selects the saved template, which the reload then loads.
        UnsavedCase{"ReloadSaves", reload_template, 0, "edited", kEditedA, 0},
        UnsavedCase{"ReloadDrops", reload_template, 1, "B", kOldA, 1},
        UnsavedCase{"ReloadCancelled", reload_template, 2, "edited", kOldA, 1},
        UnsavedCase{"NewDrops", new_template, 1, "", kOldA, 1},
        UnsavedCase{"NewCancelled", new_template, 2, "edited", kOldA, 1},
        // Saved, then the chosen template is loaded.
        UnsavedCase{"SelectSaves", select_template, 0, "B", kEditedA, 1},
        UnsavedCase{"SelectDrops", select_template, 1, "B", kOldA, 1},
        // 取消 puts the selection back on the template in the editor.
        UnsavedCase{"SelectCancelled", select_template, 2, "edited", kOldA, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Templates, SavingOverAnotherTemplateAsksFirst) {
  add_template("a", "A[#商品循环开始#]L[#商品循环结束#]");
  add_template("b", "B[#商品循环开始#]L[#商品循环结束#]");
  scan_and_select(0);
  load_template_into_editor(w.ctx);
  w.ui.set_text(kTemplateNameBox, "b");
  w.ui.choices = {1};  // 取消
  save_template(w.ctx);
  EXPECT_EQ(w.files.content(text_concat(kStore, "b/模板文件.htm")), "B[#商品循环开始#]L[#商品循环结束#]");
  ASSERT_EQ(w.ui.questions.size(), 1u);
  EXPECT_EQ(w.ui.questions[0], "模板“b”已经存在，要用编辑框里的模板替换它吗？");
  w.ui.choices = {0};  // 替换
  save_template(w.ctx);
  EXPECT_EQ(w.files.content(text_concat(kStore, "b/模板文件.htm")), "A[#商品循环开始#]L[#商品循环结束#]");
  EXPECT_EQ(w.ui.list_selected(kTemplateList), 1);
  // Saving the template the editor holds again asks nothing.
  save_template(w.ctx);
  EXPECT_EQ(w.ui.questions.size(), 2u);
}

// 取消, or a save that fails, leaves the list on the template it selected
// before, also when the editor holds a template not yet in the list.
TEST_F(Templates, ATakenBackChoiceKeepsTheListSelection) {
  add_template("a", "A[#商品循环开始#]L[#商品循环结束#]");
  add_template("b", "B[#商品循环开始#]L[#商品循环结束#]");
  add_template("c", "C[#商品循环开始#]L[#商品循环结束#]");
  scan_templates(w.ctx);
  w.ui.list_select(kTemplateList, 1);  // the user picks b
  select_template(w.ctx);
  new_template(w.ctx);
  w.ui.set_text(kTemplateNameBox, "新模板");
  w.ui.list_select(kTemplateList, 2);  // then c, with a new template half made
  w.ui.choices = {2};                  // 取消
  select_template(w.ctx);
  EXPECT_EQ(w.ui.list_selected(kTemplateList), 1);
  EXPECT_EQ(field(2), "新模板");

  w.files.read_only.insert(w.files.normalise(text_concat(kStore, "b/模板文件.htm")));
  w.ui.set_text(kTemplateNameBox, "b");
  w.ui.list_select(kTemplateList, 2);
  w.ui.choices = {0, 0};  // 保存, then 替换: the write fails
  select_template(w.ctx);
  EXPECT_EQ(w.files.content(text_concat(kStore, "b/模板文件.htm")), "B[#商品循环开始#]L[#商品循环结束#]");
  EXPECT_EQ(w.ui.list_selected(kTemplateList), 1);
  EXPECT_EQ(field(2), "b");
}

TEST_F(Templates, EditorCommandExplainsAMissingTemplateFile) {
  w.files.add_folder(text_concat(kStore, "a"));
  scan_and_select(0);
  w.ui.set_text(kHeadBox, "kept");
  show_template_editor(w.ctx);
  EXPECT_EQ(w.ui.page(kInnerPages), 1);
  EXPECT_EQ(field(3), "kept");
  ASSERT_EQ(w.ui.messages.size(), 1u);
  EXPECT_EQ(w.ui.messages[0],
            "您没把模板放在指定位置，请按张以下方式放入。例如：/run/单页生成/模板/高贵大气/模板文件.htm");
}

TEST_F(Templates, PreviewWithoutAPreviewPageShowsTheSampleOrSaysWhyNot) {
  add_template("a",
               "<h1>[#关键词#]</h1>[#商品循环开始#]<li>[#商品标题#]</li>[#商品循环结束#]<p>[#更新时间#]</p>");
  add_template("empty", "");
  w.files.add_folder("/tmp/pagloom");
  w.ui.now = {2026, 7, 8, 9, 10};
  const Text sample = "/tmp/pagloom/模板预览.htm";

  // An empty editor takes the selected template first.
  scan_and_select(0);
  show_preview(w.ctx);
  EXPECT_EQ(field(2), "a");
  EXPECT_EQ(w.files.content(sample),
            "<h1>示例关键词</h1><li>示例商品一 纯棉圆领短袖T恤</li><li>示例商品二 保温杯 500毫升</li>"
            "<li>示例商品三 无线蓝牙耳机</li><p>2026-07-08 09:10</p>");
  EXPECT_EQ(w.ui.navigations[kPreviewViewer], std::vector<Text>{sample});
  EXPECT_TRUE(w.ui.messages.empty());

  // Selecting a template without a preview page shows its sample, never the missing file.
  w.ui.list_select(kTemplateList, 1);
  select_template(w.ctx);
  EXPECT_EQ(w.ui.navigations[kPreviewViewer], std::vector<Text>{sample});  // nothing to show
  new_template(w.ctx);
  show_preview(w.ctx);
  EXPECT_EQ(w.ui.messages,
            std::vector<Text>{"没有可以预览的模板：请先选择模板，或在“模板制作”里做好模板再预览。"});

  w.ui.set_text(kLoopBox, "<li>[#商品排名#]</li>");
  w.files.temporary = "";
  show_preview(w.ctx);
  EXPECT_EQ(w.ui.messages.back(), "无法生成模板预览：临时文件写入失败。");
  EXPECT_EQ(w.ui.navigations[kPreviewViewer].size(), 1u);
}

TEST(SamplePreview, FillsEveryPlaceholderOfThreeProducts) {
  const Text page = sample_page(
      "<h1>[#关键词#] [#更新时间#]</h1>",
      "<li>[#商品排名#]|[#商品标题#]|[#商品价格#]|[#商品销售量#]|[#卖家昵称#]|[#商品网址#]|[#推广链接#]|"
      "<img src=\"[#商品图片地址#]_210x210.jpg\">|[#更新时间#]|[#关键词#]</li>",
      "<p>[#关键词#]</p>", {2026, 7, 8, 9, 10});
  EXPECT_EQ(page.find("[#"), Text::npos) << page;
  EXPECT_EQ(text_split(page, "<li>").size(), 4u);
  const std::string picture = sample_picture_address();
  EXPECT_NE(page.find("<li>3|示例商品三 无线蓝牙耳机|199.00|342|示例数码专卖店|#|#|<img src=\"" + picture +
                      "_210x210.jpg\">|2026-07-08 09:10|示例关键词</li>"),
            Text::npos)
      << page;
}

TEST(SamplePreview, PictureIsAWholeBitmap) {
  const std::string address = sample_picture_address();
  const std::string_view prefix = "data:image/bmp,";
  ASSERT_TRUE(address.starts_with(prefix));
  std::string bmp;
  for (std::size_t i = prefix.size(); i + 2 < address.size() + 1; i += 3) {
    ASSERT_EQ(address[i], '%');
    bmp.push_back(static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16)));
  }
  const auto le32 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bmp[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(bmp[at + 1])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(bmp[at + 2])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(bmp[at + 3])) << 24;
  };
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(le32(2), bmp.size());
  EXPECT_EQ(le32(10), 54u);
  EXPECT_EQ(le32(18), 16u);
  EXPECT_EQ(le32(22), 16u);
  EXPECT_EQ(bmp.size(), 54u + 16 * 16 * 3);
}

TEST_F(Templates, UserSelectionShowsThePreviewAndLoads) {
  add_template("a", "1[#商品循环开始#]2[#商品循环结束#]3");
  add_template("b", "4[#商品循环开始#]5[#商品循环结束#]6");
  w.files.add_file(text_concat(kStore, "b/效果预览.htm"), "p");
  scan_and_select(1);
  const int page_before = w.ui.page(kInnerPages);
  select_template(w.ctx);
  EXPECT_EQ(w.ui.current_address(kPreviewViewer), "/run/单页生成/模板/b/效果预览.htm");
  EXPECT_EQ(field(2), "b");
  EXPECT_EQ(field(3), "4");
  EXPECT_EQ(w.ui.page(kInnerPages), page_before);
}

TEST(OpenTemplateFolder, OpensTheSelectedFolderOrNamesTheMissingOne) {
  struct Case {
    const char* name;
    std::function<void(FakeWorld&)> arrange;
    std::vector<Text> opened;
    std::vector<Text> messages;
  };
  const auto two_templates = [](FakeWorld& w) {
    w.files.add_file(text_concat(kStore, "a/模板文件.htm"), "x");
    w.files.add_file(text_concat(kStore, "高贵大气/模板文件.htm"), "x");
    scan_templates(w.ctx);
  };
  const Case cases[] = {
      {"selected",
       [&](FakeWorld& w) {
         two_templates(w);
         w.ui.list_select(kTemplateList, 1);
       },
       {"/run/单页生成/模板/高贵大气"},
       {}},
      {"none selected: the templates folder",
       [](FakeWorld& w) { w.files.add_folder("/run/单页生成/模板"); },
       {"/run/单页生成/模板"},
       {}},
      {"removed since the scan",
       [&](FakeWorld& w) {
         two_templates(w);
         w.files.remove(text_concat(kStore, "a/模板文件.htm"));
         w.files.folders.erase(w.files.normalise(text_concat(kStore, "a")));
       },
       {},
       {"找不到文件夹：/run/单页生成/模板/a"}},
      {"no templates folder at all", [](FakeWorld&) {}, {}, {"找不到文件夹：/run/单页生成/模板"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWorld w;
    c.arrange(w);
    open_template_folder(w.ctx);
    EXPECT_EQ(w.ui.opened_externally, c.opened);
    EXPECT_EQ(w.ui.messages, c.messages);
  }
}

}  // namespace
}  // namespace pagloom
