// Loading a template into the editor fields 编辑框2..5, and the editor and
// preview commands.
#pragma once

#include <string_view>

#include "ports/context.h"

namespace pagloom {

// A template file's text split into head, loop code and tail, as the editor
// shows it and a save joins it again.
struct TemplateParts {
  Text head;
  Text loop_code;
  Text tail;
};
[[nodiscard]] TemplateParts split_template(std::string_view template_text);

// Reads the selected template's file and splits it into name, head, loop
// code and tail.
void load_template_into_editor(Context& ctx);

// True when the editor's name or one of its three fields differs from what
// was last loaded into it or saved from it.
[[nodiscard]] bool editor_has_unsaved_edits(const Context& ctx);

// Before the editor's template is given up: with unsaved edits, asks whether
// to save them (保存 / 不保存 / 取消). True when the caller may go on: no
// edits, a successful save, or 不保存; false for 取消 and a failed save, and
// then nothing has changed.
[[nodiscard]] bool settle_unsaved_edits(Context& ctx);

void reload_template(Context& ctx);       // 按钮4
void new_template(Context& ctx);          // 按钮6
void save_template(Context& ctx);         // 按钮3
void show_template_editor(Context& ctx);  // 单选框3
void show_preview(Context& ctx);          // 单选框2
void select_template(Context& ctx);       // 列表框1, item selected by the user

// 按钮11: opens the selected template's folder, where its pages are written,
// in the file manager; the templates folder when none is selected. A folder
// that is not there is named in a message instead.
void open_template_folder(Context& ctx);

}  // namespace pagloom
