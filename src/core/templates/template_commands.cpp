#include "templates/template_commands.h"

#include "ports/controls.h"
#include "templates/sample_preview.h"
#include "templates/template_store.h"
#include "web/web.h"

namespace pagloom {
namespace {

constexpr std::string_view kLoopStart = "[#商品循环开始#]";
constexpr std::string_view kLoopEnd = "[#商品循环结束#]";

// Everything after the loop-end marker that closes the loop code, to the end
// of the template. The loop code is the cut extract_between(t, loop start,
// loop end, 0) makes, so the tail begins where that cut's end marker ends;
// when no loop-end marker closes the loop code, the loop code is empty and
// the tail is everything after the loop-start marker (the whole text when
// there is none). A loop-end marker standing before the loop-start marker
// belongs to the head. Saving joins head, markers, loop code and tail, so a
// template the save wrote loads into fields that save to the same bytes, any
// file is byte-stable from its first save on, and a save keeps every byte
// from where the loop code begins.
Text template_tail(std::string_view t) {
  const int start = text_find(t, kLoopStart);
  // Where the loop code begins: after the loop-start marker, or, without one,
  // at byte (marker length - 1) as extract_between cuts it.
  const int code =
      start == -1 ? static_cast<int>(kLoopStart.size()) - 1 : start + static_cast<int>(kLoopStart.size());
  const int end = text_find(t, kLoopEnd, code);
  if (end != -1) return Text(t.substr(static_cast<std::size_t>(end - 1) + kLoopEnd.size()));
  if (start == -1) return Text(t);
  return Text(t.substr(static_cast<std::size_t>(start - 1) + kLoopStart.size()));
}

bool editor_is_empty(const Context& ctx) {
  return ctx.controls.text(kHeadBox).empty() && ctx.controls.text(kLoopBox).empty() &&
         ctx.controls.text(kTailBox).empty();
}

enum class SamplePreview { Shown, NothingToShow, NotWritten };

// Shows the template in the editor, filled with sample products, from a
// file in the temporary folder.
SamplePreview show_sample_preview(Context& ctx) {
  if (editor_is_empty(ctx)) return SamplePreview::NothingToShow;
  const Text folder = ctx.files.temporary_folder();
  if (folder.empty()) return SamplePreview::NotWritten;
  const Text path = text_concat(folder, "/模板预览.htm");
  const Text page = sample_page(ctx.controls.text(kHeadBox), ctx.controls.text(kLoopBox),
                                ctx.controls.text(kTailBox), ctx.clock.local_time());
  if (!ctx.files.write(path, text_to_bytes(page))) return SamplePreview::NotWritten;
  ctx.controls.navigate(kPreviewViewer, path);
  return SamplePreview::Shown;
}

// The editor's fields as they are now.
SharedState::EditorBaseline editor_fields(const Context& ctx) {
  return {ctx.controls.text(kTemplateNameBox), ctx.controls.text(kHeadBox), ctx.controls.text(kLoopBox),
          ctx.controls.text(kTailBox)};
}

// Selects the item of 列表框1 named `name`, as the program does (not a user
// selection); false when no item has that name.
bool select_template_named(Context& ctx, std::string_view name) {
  for (int i = 0;; ++i) {
    const Text item = ctx.controls.list_item(kTemplateList, i);
    if (item.empty()) return false;
    if (item == name) {
      ctx.controls.list_select(kTemplateList, i);
      ctx.state.listed_template = item;
      return true;
    }
  }
}

// Writes the editor's fields as the template named in 编辑框2; true when the
// file was written. Replacing another template than the one in the editor
// is asked first. After the write the list selects the saved template.
bool save_editor_template(Context& ctx) {
  const SharedState::EditorBaseline fields = editor_fields(ctx);
  const Text& name = fields.name;
  // The check sees the name as the file system will: through the same GBK
  // decoder, so no byte sequence can turn into a separator or "..".
  if (!ctx.files.is_safe_name(name)) {
    ctx.dialogs.message(
        "请输入正确的模板名称：名称不能为空，不能是“.”或“..”，也不能含有“/"
        "”、“\\”、控制字符或无法识别的字符。");
    return false;
  }
  const Text joined = text_concat(fields.head, kLoopStart, fields.loop_code, kLoopEnd, fields.tail);
  const Text folder = template_folder_path(ctx, name);
  const Text path = text_concat(folder, "\\模板文件.htm");
  const bool exists = ctx.files.exists(path);
  if (exists && name != ctx.state.editor_baseline.name &&
      ctx.dialogs.ask(text_concat("模板“", name, "”已经存在，要用编辑框里的模板替换它吗？"),
                      {"替换", "取消"}) != 0)
    return false;
  // The old file is replaced by the write itself, never deleted first: a
  // write that fails (a full disk) leaves the old template whole.
  if (!exists) ctx.files.create_folder(folder);
  const bool written = ctx.files.write(path, text_to_bytes(joined));
  if (written) {
    ctx.state.editor_baseline = fields;
    ctx.dialogs.message("保存模板成功");
  } else {
    ctx.dialogs.message(text_concat("保存模板失败：无法写入模板文件，请检查“", ctx.run_directory,
                                    "/单页生成/模板”文件夹是否存在并且可以写入。"));
  }
  const Text listed = ctx.state.listed_template;
  ctx.controls.list_clear(kTemplateList);
  scan_templates(ctx);
  // The next run takes the selected template: the one just saved; after a
  // failed write the selection stays where it was.
  select_template_named(ctx, written ? name : listed);
  return written;
}

}  // namespace

bool editor_has_unsaved_edits(const Context& ctx) {
  const SharedState::EditorBaseline now = editor_fields(ctx);
  const SharedState::EditorBaseline& base = ctx.state.editor_baseline;
  return now.name != base.name || now.head != base.head || now.loop_code != base.loop_code ||
         now.tail != base.tail;
}

bool settle_unsaved_edits(Context& ctx) {
  if (!editor_has_unsaved_edits(ctx)) return true;
  switch (ctx.dialogs.ask("模板有未保存的修改，要保存吗？", {"保存", "不保存", "取消"})) {
    case 0:
      return save_editor_template(ctx);
    case 1:
      return true;
    default:
      return false;
  }
}

TemplateParts split_template(std::string_view template_text) {
  return {extract_between(template_text, "", kLoopStart, 0),
          extract_between(template_text, kLoopStart, kLoopEnd, 0), template_tail(template_text)};
}

void load_template_into_editor(Context& ctx) {
  const Text name = selected_template_name(ctx);
  const TemplateParts parts = split_template(fetch_text(ctx, template_file_path(ctx, name), "POST"));
  ctx.controls.set_text(kTemplateNameBox, selected_template_name(ctx));
  ctx.controls.set_text(kHeadBox, parts.head);
  ctx.controls.set_text(kLoopBox, parts.loop_code);
  ctx.controls.set_text(kTailBox, parts.tail);
  ctx.state.editor_baseline = editor_fields(ctx);
}

void reload_template(Context& ctx) {
  if (settle_unsaved_edits(ctx)) load_template_into_editor(ctx);
}

void new_template(Context& ctx) {
  if (!settle_unsaved_edits(ctx)) return;
  ctx.state.editor_baseline = {};
  ctx.controls.set_text(kTemplateNameBox, {});
  ctx.controls.set_text(kHeadBox, {});
  ctx.controls.set_text(kLoopBox, {});
  ctx.controls.set_text(kTailBox, {});
}

void save_template(Context& ctx) { (void)save_editor_template(ctx); }

void show_template_editor(Context& ctx) {
  ctx.controls.set_page(kInnerPages, kEditorPage);
  if (has_template_file(ctx)) {
    // Switching pages keeps the edits.
    if (!editor_has_unsaved_edits(ctx)) load_template_into_editor(ctx);
  } else {
    ctx.dialogs.message(text_concat("您没把模板放在指定位置，请按张以下方式放入。例如：", ctx.run_directory,
                                    "/单页生成/模板/高贵大气/模板文件.htm"));
  }
}

void show_preview(Context& ctx) {
  ctx.controls.set_page(kInnerPages, kPreviewPage);
  if (has_preview_file(ctx)) {
    ctx.controls.navigate(kPreviewViewer, preview_file_path(ctx, selected_template_name(ctx)));
    // Switching pages keeps the edits.
    if (!editor_has_unsaved_edits(ctx)) load_template_into_editor(ctx);
    return;
  }
  // An empty editor first takes the selected template, as the editor page does.
  if (editor_is_empty(ctx) && has_template_file(ctx)) load_template_into_editor(ctx);
  switch (show_sample_preview(ctx)) {
    case SamplePreview::Shown:
      break;
    case SamplePreview::NothingToShow:
      ctx.dialogs.message("没有可以预览的模板：请先选择模板，或在“模板制作”里做好模板再预览。");
      break;
    case SamplePreview::NotWritten:
      ctx.dialogs.message("无法生成模板预览：临时文件写入失败。");
      break;
  }
}

void select_template(Context& ctx) {
  const Text chosen = selected_template_name(ctx);
  if (editor_has_unsaved_edits(ctx)) {
    const Text before = ctx.state.listed_template;
    if (!settle_unsaved_edits(ctx)) {
      // 取消: the list selects again what it selected before the user's choice.
      select_template_named(ctx, before);
      return;
    }
    // A save selected the saved template; the user chose another one.
    select_template_named(ctx, chosen);
  }
  const bool has_preview = has_preview_file(ctx);
  if (has_preview) ctx.controls.navigate(kPreviewViewer, preview_file_path(ctx, chosen));
  ctx.state.listed_template = chosen;
  load_template_into_editor(ctx);
  if (!has_preview) (void)show_sample_preview(ctx);
}

void open_template_folder(Context& ctx) {
  const Text name = selected_template_name(ctx);
  const Text folder = name.empty() ? text_concat(ctx.run_directory, "/单页生成/模板")
                                   : text_concat(ctx.run_directory, "/单页生成/模板/", name);
  if (!ctx.files.exists(folder) || ctx.files.is_file(folder)) {
    ctx.dialogs.message(text_concat("找不到文件夹：", folder));
    return;
  }
  ctx.dialogs.open_external(folder);
}

}  // namespace pagloom
