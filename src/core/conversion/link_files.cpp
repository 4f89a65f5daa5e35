// The conversion tab's link files: import_link_file and save_converted_links.
#include "conversion/conversion_commands.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/link_conversion.h"
#include "ports/window_data.h"

namespace pagloom {
namespace {

// The import names at most this many of the lines it skipped.
constexpr int kNamedLines = 10;

constexpr std::string_view kSaveFilters = "链接文件 (*.txt);;表格文件 (*.csv)";

// The part of a path after its last "\\" or "/", walking whole GBK
// characters: a trail byte 0x5C is not a separator.
std::string_view file_name_of(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (b >= 0x80) {
      ++i;
    } else if (b == '\\' || b == '/') {
      start = i + 1;
    }
  }
  return path.substr(start);
}

// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a line
// break, quotes doubled. A field that a spreadsheet program would run as a
// formula (one starting with "=", "+", "-", "@", a tab or a carriage return)
// gets a leading apostrophe first, as OWASP advises against CSV injection:
// titles are written by sellers.
std::string csv_field(std::string_view field) {
  std::string cell;
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
    cell = "'";
  cell += field;
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string out = "\"";
  for (const char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The table that 按钮10 saves as CSV: 商品标题, 淘宝客链接, 商品链接, 状态,
// one row per row of the converted list, which is in step with the link list.
Bytes csv_bytes(const Context& ctx) {
  std::string out = "\xEF\xBB\xBF";
  out += ctx.codec.utf8_from_gbk("商品标题,淘宝客链接,商品链接,状态");
  out += "\r\n";
  const int rows = converted_rows(ctx);
  for (int r = 0; r < rows; ++r) {
    const ConvertedRow converted = read_converted(ctx, r);
    const Text cells[] = {converted.title, converted.affiliate_link, read_link(ctx, r).link,
                          converted.status};
    for (std::size_t c = 0; c < std::size(cells); ++c) {
      if (c > 0) out += ',';
      out += csv_field(ctx.codec.utf8_from_gbk(cells[c]));
    }
    out += "\r\n";
  }
  return Bytes(out.begin(), out.end());
}

// The text of a link file: GBK, or UTF-8 (with a byte-order mark, or valid
// UTF-8 with a multi-byte sequence) turned into GBK.
Text link_file_text(const Context& ctx, const Bytes& content, int& unmappable) {
  unmappable = 0;
  std::string_view bytes(content.data(), content.size());
  bytes = bytes.substr(0, bytes.find('\0'));
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  const bool marked = bytes.substr(0, kMark.size()) == kMark;
  if (marked) bytes.remove_prefix(kMark.size());
  if (marked || is_multibyte_utf8(bytes)) return ctx.codec.gbk_from_utf8(bytes, unmappable);
  return Text(bytes);
}

// "第3、7行没有链接，已跳过。", naming at most kNamedLines lines.
Text skipped_lines_message(const std::vector<int>& lines) {
  Text out = "第";
  for (std::size_t i = 0; i < lines.size() && i < kNamedLines; ++i) {
    if (i > 0) out += "、";
    out += number_to_text(lines[i]);
  }
  out += "行";
  if (lines.size() > kNamedLines)
    out += text_concat("等", number_to_text(static_cast<int>(lines.size())), "处");
  return out + "没有链接，已跳过。";
}

}  // namespace

void import_link_file(Context& ctx) {
  const JobScope job(ctx.state, JobKind::kImport);
  if (!job.began()) return;
  const std::optional<Text> path = ctx.dialogs.choose_open_file(ctx.run_directory, "*.txt");
  if (!path) return;
  const std::optional<Bytes> content = ctx.files.read(*path);
  if (!content) {
    ctx.dialogs.message(text_concat("无法读取链接文件：", *path));
    return;
  }
  int unmappable = 0;
  const LinkFileRows file = parse_link_file(link_file_text(ctx, *content, unmappable));
  if (file.rows.empty()) {
    ctx.dialogs.message("链接文件里没有找到链接，链接列表没有改变。");
    return;
  }

  // The converted list goes with the links it was made from.
  clear_converted(ctx);
  clear_links(ctx);
  for (const LinkRow& link : file.rows) append_link(ctx, link.link, link.title);
  const Text report =
      joined_lines({file.lines_without_link.empty() ? Text() : skipped_lines_message(file.lines_without_link),
                    unmappable > 0 ? text_concat("链接文件里有", number_to_text(unmappable),
                                                 "个字符GBK无法显示，已显示为“?”。")
                                   : Text()});
  if (!report.empty()) ctx.dialogs.message(report);
}

void save_converted_links(Context& ctx) {
  // The converted rows; the others are in the table only, with their status.
  std::vector<LinkRow> links;
  const int rows = converted_rows(ctx);
  for (int r = 0; r < rows; ++r) {
    ConvertedRow converted = read_converted(ctx, r);
    if (is_usable_link(converted.affiliate_link))
      links.push_back({std::move(converted.affiliate_link), std::move(converted.title)});
  }
  if (links.empty()) {
    ctx.dialogs.message("没有可以保存的淘宝客链接，请先转换。");
    return;
  }
  // The dialog adds the chosen format's extension to a bare name before it
  // asks about replacing a file, so the name it gives is written as it is.
  const std::optional<Text> chosen = ctx.dialogs.choose_save_file(ctx.run_directory, Text(kSaveFilters));
  if (!chosen || chosen->empty()) return;
  const Text& path = *chosen;

  Bytes bytes;
  int broken_cells = 0;
  if (text_ends_with_ci(file_name_of(path), ".csv")) {
    bytes = csv_bytes(ctx);
  } else {
    // The link-file format, so that 按钮9 reads the file back as these rows.
    bytes = text_to_bytes(write_link_file(links, broken_cells));
  }
  if (!ctx.files.write(path, bytes)) {
    ctx.dialogs.message(text_concat("保存失败，无法写入文件：", path));
    return;
  }
  Text report =
      text_concat("已保存", number_to_text(static_cast<int>(links.size())), "个淘宝客链接到文件：", path);
  if (broken_cells > 0)
    report += text_concat("\r\n其中", number_to_text(broken_cells),
                          "个单元格含有分隔符文字，链接文件装不下，保存时已把分隔符文字拆开。");
  ctx.dialogs.message(report);
}

}  // namespace pagloom
