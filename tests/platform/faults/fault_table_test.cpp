// Every request kind of a job against every fault the stand-in can put in
// place of an answer, over real HTTP and real files: the program neither
// crashes nor waits past its deadline, no file is made worse, and what the
// user reads (the run's log, a conversion's message) names the fault.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "conversion/conversion_commands.h"
#include "fakes/fake_ui.h"
#include "generation/generation_run.h"
#include "mock/mock_catalogue.h"
#include "mock/mock_services.h"
#include "ports/context.h"
#include "ports/controls.h"
#include "qt/freexl_spreadsheet.h"
#include "qt/gbk.h"
#include "qt/qt_file_system.h"
#include "qt/qt_http.h"

namespace pagloom::testing {
namespace {

// Short, so that a dripping answer is given up soon; long enough for a
// whole answer of the stand-in on a busy machine.
constexpr int kDeadlineMs = 2000;
// What a cell may take beyond its requests' deadlines.
constexpr qint64 kSlackMs = 8000;

struct FaultCase {
  MockFault fault;
  const char* name;
  const char* reason;  // how the program names it
};

const FaultCase kFaults[] = {
    {MockFault::Reset, "reset", "连接中断"},
    {MockFault::Status500, "500", "HTTP 500"},
    {MockFault::CutBody, "cut body", "响应不完整"},
    {MockFault::SlowDrip, "slow drip", "超时"},
    {MockFault::RedirectLoop, "redirect loop", "重定向过多"},
    {MockFault::Oversized, "oversized body", "响应过大"},
    {MockFault::LoginPage, "login page", "返回了登录页面"},
};

enum class Kind { PromotionSearch, MarketplaceSearch, Export, ShortLink, LoginProbe };

struct KindCase {
  Kind kind;
  const char* name;
  QByteArray path;  // where the fault is put
  int tries;        // how often the job sends the failing request at most
};

// A short link answered by a page that holds the item's address: every
// fault replaces a page (a redirect's own body is never read).
constexpr const char* kShortLinkPath = "/h.P5208132502";

const KindCase kKinds[] = {
    {Kind::PromotionSearch, "promotion search", MockServices::kPromotionPath, 1},
    {Kind::MarketplaceSearch, "marketplace search", "/search", 1},
    {Kind::Export, "export", MockServices::kExportPath, 3},  // tried again twice
    {Kind::ShortLink, "short link", kShortLinkPath, 1},
    {Kind::LoginProbe, "login probe", MockServices::kMemberCentrePath, 1},
};

// What the user reads about `fault` met by a request of `kind`.
QString expected_line(Kind kind, const FaultCase& fault) {
  const QString reason = QString::fromUtf8(fault.reason);
  switch (kind) {
    case Kind::PromotionSearch:
      return QStringLiteral("推广商品搜索失败（%1），未生成页面").arg(reason);
    case Kind::MarketplaceSearch:
      return QStringLiteral("淘宝搜索失败（%1），未生成页面").arg(reason);
    case Kind::Export:
      return QStringLiteral("推广链接导出失败（%1），已用商品网址代替").arg(reason);
    case Kind::ShortLink:
      return QStringLiteral("短链接解析失败（%1）").arg(reason);
    case Kind::LoginProbe:
      // A login form from the probe is the session's end, and says so.
      if (fault.fault == MockFault::LoginPage) return QStringLiteral("请登陆阿里妈妈");
      return QStringLiteral("无法确认阿里妈妈登录状态（%1）").arg(reason);
  }
  return {};
}

std::string gbk(const char* utf8) { return to_gbk(QString::fromUtf8(utf8)); }

const QString kKeyword = QStringLiteral("连衣裙");
const QByteArray kOldPage = "<html>an earlier page of this keyword</html>";
constexpr int kProducts = 2;

class FaultTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mock_ = new MockServices;
    ASSERT_TRUE(mock_->start());
  }
  static void TearDownTestSuite() {
    delete mock_;
    mock_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(run_.isValid());
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile file(folder() + QStringLiteral("/模板文件.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(
        gbk("<h1>[#关键词#]</h1>[#商品循环开始#]<a href=\"[#推广链接#]\"><img src=\"[#商品图片地址#]\">"
            "[#商品标题#]</a>[#商品循环结束#]<p>end</p>")));
    file.close();
    ui.combos[kSortOrderBox].items = {gbk("按销量由高到底"), gbk("按佣金比率由高到底"),
                                      gbk("30天支出佣金由高到底"), ""};
    ui.list_boxes[kTemplateList] = {{"T"}, 0};
    ui.texts[kKeywordBox] = to_gbk(kKeyword);
    ui.texts[kProductCountBox] = "2";
    ui.addresses[kLoginViewer] =
        mock_->url(QString::fromLatin1(MockServices::kMemberCentrePath)).toStdString();
    // Logged in through the cookie jar of the program's own requests.
    HttpRequest login;
    login.method = "GET";
    login.url = mock_->url(QStringLiteral("/login.do?user=tester")).toStdString();
    ASSERT_TRUE(http.send(login).complete);
  }

  QString folder() const { return run_.path() + QStringLiteral("/单页生成/模板/T"); }
  QString page_path() const { return folder() + QLatin1Char('/') + kKeyword + QStringLiteral(".htm"); }

  // Every file of the run folder and its bytes.
  QMap<QString, QByteArray> snapshot() const {
    QMap<QString, QByteArray> files_now;
    QDirIterator it(run_.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly)) files_now.insert(file.fileName(), file.readAll());
    }
    return files_now;
  }
  QByteArray page() const { return snapshot().value(page_path()); }
  void put_old_page() {
    QFile file(page_path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kOldPage);
  }
  QString log() const { return from_gbk(ui.text(kLogBox)); }
  QString messages() const {
    QString all;
    for (const Text& m : ui.messages) all += from_gbk(m) + QLatin1Char('\n');
    return all;
  }

  // The job whose request of `kind` is under test.
  void run_job(Kind kind) {
    ui.texts[kLogBox].clear();
    ui.messages.clear();
    if (kind == Kind::ShortLink) {
      ui.texts[kSingleLinkBox] = mock_->url(QString::fromLatin1(kShortLinkPath)).toStdString();
      convert_single(ctx);
    } else {
      start_generation(ctx);
    }
  }

  // The first products of the keyword, as the run asks for them.
  static std::vector<MockProduct> page_products() {
    std::vector<MockProduct> all = mock_products(kKeyword, QStringLiteral("_totalnum"));
    all.resize(kProducts);
    return all;
  }

  static inline MockServices* mock_ = nullptr;
  QTemporaryDir run_;
  QtHttp http{nullptr, kDeadlineMs};
  QtFileSystem files;
  FakeUi ui;
  FreexlSpreadsheet spreadsheet;
  QtTextCodec codec;
  Context ctx{ui, ui, ui, files, http, spreadsheet, codec, mock_->endpoints(), to_gbk(run_.path()), {}};
};

// Without a fault the same jobs do their work: the table below fails for
// the faults, not for the setting.
TEST_F(FaultTable, WithoutAFaultTheJobsDoTheirWork) {
  put_old_page();
  run_job(Kind::PromotionSearch);
  const QByteArray written = page();
  for (const MockProduct& p : page_products())
    EXPECT_TRUE(written.contains(QByteArray::fromStdString(to_gbk(p.affiliate_link)))) << log().toStdString();
  EXPECT_TRUE(log().contains(QStringLiteral("共生成1个页面")))
      << log().toStdString() << messages().toStdString();

  run_job(Kind::ShortLink);
  EXPECT_EQ(from_gbk(ui.text(kSingleResultBox)), mock_affiliate_link(QStringLiteral("5208132502")))
      << messages().toStdString();
}

TEST_F(FaultTable, EveryRequestKindBearsEveryFault) {
  int cells = 0;
  QElapsedTimer all;
  all.start();
  for (const KindCase& kind : kKinds) {
    for (const FaultCase& fault : kFaults) {
      SCOPED_TRACE(std::string(kind.name) + " / " + fault.name);
      put_old_page();
      const QMap<QString, QByteArray> before = snapshot();
      mock_->set_fault(kind.path, fault.fault);
      QElapsedTimer clock;
      clock.start();
      run_job(kind.kind);
      const qint64 took = clock.elapsed();
      mock_->set_fault(kind.path, MockFault::None);
      ++cells;

      const QString said = kind.kind == Kind::ShortLink ? messages() : log();
      EXPECT_LT(took, kind.tries * kDeadlineMs + kSlackMs) << said.toStdString();
      EXPECT_TRUE(said.contains(expected_line(kind.kind, fault))) << said.toStdString();
      EXPECT_FALSE(ctx.state.job.has_value());

      // No file made worse: every file stays as it was, but for the page of
      // a run whose export failed, which holds every product with its own
      // address and no link the export did not give.
      const QMap<QString, QByteArray> after = snapshot();
      for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (kind.kind == Kind::Export && it.key() == page_path()) continue;
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
      }
      if (kind.kind == Kind::Export) {
        const QByteArray written = page();
        for (const MockProduct& p : page_products()) {
          EXPECT_TRUE(written.contains("href=\"" + QByteArray::fromStdString(to_gbk(p.page)) + '"'))
              << written.toStdString();
        }
        EXPECT_FALSE(written.contains("s.click.test")) << written.toStdString();
      }
    }
  }
  EXPECT_EQ(cells, 35);
  // The figure of the closing note: the whole table's time.
  RecordProperty("cells", cells);
  RecordProperty("table_ms", static_cast<int>(all.elapsed()));
  std::printf("fault table: %d cells in %lld ms\n", cells, static_cast<long long>(all.elapsed()));
}

}  // namespace
}  // namespace pagloom::testing
