// Turns the affiliate promotion search page into the rows of the working
// product list 超级列表框1: item id, title, merchant.
#pragma once

#include <cstddef>
#include <string_view>

#include "ports/context.h"

namespace pagloom {

// Entries read at most from one page; the rest is left with a log line.
inline constexpr std::size_t kMaxPromotionEntries = 10'000;

void collect_promotion_list(Context& ctx, std::string_view page);

}  // namespace pagloom
