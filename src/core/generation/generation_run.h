// The generation run: 按钮1's start checks and the per-keyword driver.
#pragma once

#include "ports/context.h"

namespace pagloom {

void start_generation(Context& ctx);  // 按钮1

// A run of the same kind whose keywords are those of the page files already
// in the selected template's folder (reserved names left out), in keyword
// order; with 选择框跳过今天 ticked, pages written today are left out.
void refresh_pages(Context& ctx);  // 按钮更新页面

}  // namespace pagloom
