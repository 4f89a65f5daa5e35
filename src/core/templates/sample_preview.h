// The preview of a template that has no preview page of its own: the
// template filled with three sample products, each with a neutral picture
// the program draws and "#" as its addresses.
#pragma once

#include <string>
#include <string_view>

#include "ports/local_time.h"
#include "text/text.h"

namespace pagloom {

// A small plain picture as a data address: an uncompressed bitmap, which
// stays a valid picture when a template appends a size suffix such as
// "_210x210.jpg" to the address (the decoder ignores bytes after the pixels).
[[nodiscard]] std::string sample_picture_address();

// The page of head, loop code and tail filled as page assembly fills a
// keyword page, with three sample products, made at `now`.
[[nodiscard]] Text sample_page(std::string_view head, std::string_view loop_code, std::string_view tail,
                               const LocalTime& now);

}  // namespace pagloom
