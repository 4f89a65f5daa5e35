// A batch conversion of N links over the in-memory fakes, whose export
// answers at once: the work of the program itself around the requests
// (reading the link list, finding the ids, sending each distinct id once,
// pairing records with links and filling the converted list). It grows
// linearly with the number of links: BigO reports the fit, and the counter
// preparation_ms the processor time from the click to the first export
// request.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include <time.h>

#include "conversion/conversion_commands.h"
#include "fakes/fake_context.h"

namespace pagloom {
namespace {

using testing::FakeHttp;
using testing::FakeWorld;

// Milliseconds of this thread's processor time, so that a busy machine's
// other work does not count (<chrono> cannot be built with the GBK execution
// character set of the core).
double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr std::string_view kExportPrefix =
    "http://service.test/union/spread/selfservice/downloadAuctions.do?nid=";

// Links of every common form, one in ten the same item as an earlier one.
std::vector<std::vector<Text>> links_of(int n) {
  std::vector<std::vector<Text>> rows;
  rows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Text id = std::to_string(520000000000LL + (i % 10 == 9 ? i - 9 : i));
    rows.push_back({i % 2 ? text_concat("https://item.taobao.com/item.htm?spm=a1z10&id=", id, "&skuId=1")
                          : text_concat("https://a.m.taobao.com/i", id, ".htm"),
                    text_concat("商品", number_to_text(i))});
  }
  return rows;
}

void BM_BatchConversion(benchmark::State& state) {
  const auto links = links_of(static_cast<int>(state.range(0)));
  double preparation = 0;  // processor ms from the click to the first export request, summed
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<FakeWorld>();
    FakeWorld& w = *world;
    w.ui.addresses[kLoginViewer] = "http://member.test/home";
    std::vector<Text> last_ids;
    std::optional<double> first_export;
    w.http.handler = [&last_ids, &first_export](const HttpRequest& r) {
      if (r.url.starts_with(kExportPrefix)) {
        if (!first_export) first_export = now_ms();
        last_ids = text_split(std::string_view(r.url).substr(kExportPrefix.size()), ",");
      }
      return FakeHttp::ok("<a>退出</a>");
    };
    w.spreadsheet.handler = [&last_ids](const Text&, const std::string&) {
      SheetRecords sheet;
      sheet.status = SheetRecords::Status::Ok;
      for (const Text& id : last_ids)
        sheet.records.push_back({id, "", "t", "", text_concat("https://s.click.taobao.com/t?e=", id)});
      return sheet;
    };
    w.ui.list_views[kLinkList].rows = links;
    state.ResumeTiming();
    const double start = now_ms();
    convert_batch(w.ctx);
    preparation += *first_export - start;
    benchmark::DoNotOptimize(w.ui.list_views[kConvertedList].rows.size());
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["preparation_ms"] = benchmark::Counter(preparation, benchmark::Counter::kAvgIterations);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BatchConversion)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace pagloom

BENCHMARK_MAIN();
