#include "qt/qt_http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include "qt/event_wait.h"

namespace pagloom {
namespace {

constexpr qint64 kReadBufferBytes = 1 << 20;

}  // namespace

// The request side of the one cookie store. The browser's store feeds it
// through insertCookie/deleteCookie (taken as they are: the browser has
// validated them already); cookies that responses to our requests set go into
// the jar and on to the browser. Only setCookiesFromUrl pushes to the
// browser, and the browser's echo of a pushed cookie only replaces the same
// cookie here, so nothing loops.
class QtHttp::SharedCookieJar final : public QNetworkCookieJar {
 public:
  explicit SharedCookieJar(QWebEngineCookieStore* store) : store_(store) {
    if (!store) return;
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, this,
                     [this](const QNetworkCookie& cookie) { insertCookie(cookie); });
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, this,
                     [this](const QNetworkCookie& cookie) { deleteCookie(cookie); });
  }

  bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override {
    bool added = false;
    for (QNetworkCookie cookie : cookies) {
      cookie.normalize(url);
      if (!validateCookie(cookie, url)) continue;
      // insertCookie is false for an expired cookie, which deleted the old
      // one: the browser must drop it too, so it is pushed either way.
      if (insertCookie(cookie)) added = true;
      push_to_browser(cookie, url);
    }
    return added;
  }

 private:
  void push_to_browser(QNetworkCookie cookie, const QUrl& url) {
    if (!store_) return;
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    // The jar keeps a host-only cookie under the bare host name; the browser
    // would read such a domain as ".host". Handing it over without a domain,
    // with the origin, keeps it host-only.
    if (!cookie.domain().startsWith(u'.')) cookie.setDomain(QString());
    store_->setCookie(cookie, origin);
  }

  QPointer<QWebEngineCookieStore> store_;
};

QtHttp::QtHttp(QWebEngineProfile* profile, int deadline_ms)
    : deadline_ms_(deadline_ms),
      jar_(std::make_unique<SharedCookieJar>(profile ? profile->cookieStore() : nullptr)),
      manager_(std::make_unique<QNetworkAccessManager>()),
      direct_manager_(std::make_unique<QNetworkAccessManager>()) {
  // Our requests introduce themselves as the browser does.
  if (profile) {
    default_user_agent_ = profile->httpUserAgent();
    accept_language_ = profile->httpAcceptLanguage().toLatin1();
  }
  for (QNetworkAccessManager* manager : {manager_.get(), direct_manager_.get()}) {
    manager->setCookieJar(jar_.get());
    jar_->setParent(nullptr);  // shared by both managers, owned here
  }
  direct_manager_->setProxy(QNetworkProxy::NoProxy);
}

QtHttp::~QtHttp() = default;

namespace {

// Why a transfer that Qt ended with `error` is not complete.
HttpBreak break_of(QNetworkReply::NetworkError error, bool received) {
  switch (error) {
    case QNetworkReply::TooManyRedirectsError:
      return HttpBreak::TooManyRedirects;
    case QNetworkReply::RemoteHostClosedError:
      return HttpBreak::Reset;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
      return HttpBreak::NoConnection;
    case QNetworkReply::NoError:
      return HttpBreak::Incomplete;  // closed before the announced length
    default:
      return received ? HttpBreak::Other : HttpBreak::NoConnection;
  }
}

// The bytes of `reply` as they arrive, until it has finished or `deadline_ms`
// has passed. The body is collected as it arrives, so that bytes received
// before a reset or the deadline are kept (an aborted reply drops its
// buffer). Over `limit` bytes (-1: none) the transfer is aborted and
// `over_limit` set.
QByteArray receive(QNetworkReply* reply, qint64 limit, int deadline_ms, bool& over_limit,
                   bool& deadline_passed) {
  QByteArray body;
  if (limit >= 0) {
    // Qt's own buffer is bounded too, so that a fast server cannot fill
    // memory ahead of the reads below.
    reply->setReadBufferSize(kReadBufferBytes);
    // An answer that announces more than the limit is refused before its
    // first byte. A redirect's own answer is not the page and stays unread.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, &over_limit] {
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
      if ((status < 300 || status >= 400) && length.isValid() && length.toLongLong() > limit) {
        over_limit = true;
        reply->abort();
      }
    });
  }
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, limit, &body, &over_limit] {
    body += reply->readAll();
    if (limit >= 0 && body.size() > limit) {
      body.truncate(limit);
      over_limit = true;
      reply->abort();
    }
  });
  if (!reply->isFinished()) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Qt's transfer time-out only notices a transfer without progress; a
    // server dripping a byte now and then would hold the request for ever.
    // This timer ends it after the deadline, however the bytes come.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &deadline_passed] {
      deadline_passed = true;
      reply->abort();
    });
    deadline.start(deadline_ms);
    // The window repaints meanwhile; during a job a click runs at once.
    loop.exec(wait_events());
  }
  if (reply->isOpen() && !over_limit) body += reply->readAll();
  if (limit >= 0 && body.size() > limit) {
    body.truncate(limit);
    over_limit = true;
  }
  return body;
}

// The response of a finished `reply` whose body is `body`.
HttpResponse judge(QNetworkReply* reply, const QByteArray& body, bool over_limit, bool deadline_passed) {
  HttpResponse response;
  response.body.assign(body.begin(), body.end());
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  response.status = status.isValid() ? status.toInt() : 0;
  response.received = status.isValid() || !body.isEmpty();
  // Qt reports an error status (4xx, 5xx) as a content or server error of a
  // transfer that ended normally; every other error broke the transfer off.
  const QNetworkReply::NetworkError error = reply->error();
  const bool status_error =
      (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
      (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
  response.over_limit = over_limit;
  response.complete = !over_limit && response.received && (error == QNetworkReply::NoError || status_error);
  // A close before the announced length that Qt let pass is a cut too. The
  // length counts encoded bytes, so a compressed body is not compared.
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (response.complete && length.isValid() && !reply->hasRawHeader("Content-Encoding") &&
      body.size() < length.toLongLong())
    response.complete = false;
  if (!response.complete) {
    response.broke = deadline_passed ? HttpBreak::Deadline : break_of(error, response.received);
    // A close after the head, short of the length it announced, cut the
    // body: Qt names it as a closed connection.
    if (response.broke == HttpBreak::Reset && status.isValid() && length.isValid() &&
        body.size() < length.toLongLong())
      response.broke = HttpBreak::Incomplete;
  }
  response.final_url = reply->url().toEncoded().toStdString();  // after the redirects followed
  return response;
}

}  // namespace

QNetworkRequest QtHttp::network_request(const QUrl& url, const HttpRequest& request) const {
  QNetworkRequest qrequest(url);
  qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  if (request.max_redirects >= 0) qrequest.setMaximumRedirectsAllowed(request.max_redirects);
  const QString user_agent =
      request.user_agent.empty() ? default_user_agent_ : QString::fromStdString(request.user_agent);
  if (!user_agent.isEmpty()) qrequest.setHeader(QNetworkRequest::UserAgentHeader, user_agent);
  if (!accept_language_.isEmpty()) qrequest.setRawHeader("Accept-Language", accept_language_);
  for (const auto& [name, value] : request.headers)
    qrequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  if (request.bypass_cache) {
    qrequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    qrequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  }
  return qrequest;
}

HttpResponse QtHttp::send(const HttpRequest& request) {
  // The address is wire-ready ASCII (wire_address): strict parsing keeps its
  // escapes, GBK bytes included, exactly as they are.
  const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(request.url), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return {};

  QNetworkAccessManager& manager = request.no_proxy ? *direct_manager_ : *manager_;
  const QNetworkRequest qrequest = network_request(url, request);
  const QByteArray verb = QByteArray::fromStdString(request.method);
  // A GET goes without a body; any other method carries one, even empty, so
  // that a "post" announces "Content-Length: 0" as servers expect.
  const bool bodiless = request.body.empty() && (verb.compare("get", Qt::CaseInsensitive) == 0 ||
                                                 verb.compare("head", Qt::CaseInsensitive) == 0);
  const std::unique_ptr<QNetworkReply> reply(
      bodiless ? manager.sendCustomRequest(qrequest, verb)
               : manager.sendCustomRequest(qrequest, verb, QByteArray::fromStdString(request.body)));
  bool over_limit = false, deadline_passed = false;
  const qint64 limit = request.max_body_bytes > 0 ? static_cast<qint64>(request.max_body_bytes) : -1;
  const QByteArray body = receive(reply.get(), limit, deadline_ms_, over_limit, deadline_passed);
  return judge(reply.get(), body, over_limit, deadline_passed);
}

}  // namespace pagloom
