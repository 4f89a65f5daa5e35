/*
 * Maps a template name to its folder and files under the run directory's 单页生成/模板 tree, and fills
 * 列表框1 with those folders. The has_* checks and selected_template_name read the list's current
 * selection, so they see templates only after scan_templates has filled and selected the list.
 * scan_templates appends to the list without clearing it.
 */
#include "templates/template_store.h"

#include "ports/controls.h"

namespace pagloom {

Text selected_template_name(const Context& ctx) {
  return ctx.controls.list_item(kTemplateList, ctx.controls.list_selected(kTemplateList));
}

Text template_file_path(const Context& ctx, std::string_view name) {
  return text_concat(ctx.run_directory, "/单页生成/模板/", name, "/模板文件.htm");
}

Text preview_file_path(const Context& ctx, std::string_view name) {
  return text_concat(ctx.run_directory, "/单页生成/模板/", name, "/效果预览.htm");
}

Text template_folder_path(const Context& ctx, std::string_view name) {
  return text_concat(ctx.run_directory, "\\单页生成\\模板\\", name);
}

void scan_templates(Context& ctx) {
  const Text pattern = text_concat(ctx.run_directory, "\\单页生成\\模板\\*.*");
  for (const Text& name : ctx.files.list(pattern, EntryKind::Folders)) {
    // Names starting with "." are left out, which drops "." and "..".
    if (text_prefix(name, 1) != ".") ctx.controls.list_add(kTemplateList, name);
  }
  ctx.controls.list_select(kTemplateList, 0);
  ctx.state.listed_template = ctx.controls.list_item(kTemplateList, 0);
}

bool has_template_file(Context& ctx) {
  return ctx.files.is_file(template_file_path(ctx, selected_template_name(ctx)));
}

bool has_preview_file(Context& ctx) {
  return ctx.files.is_file(preview_file_path(ctx, selected_template_name(ctx)));
}

}  // namespace pagloom
