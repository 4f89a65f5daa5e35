// HTTP over Qt Network, sharing its cookies both ways with a QtWebEngine
// profile, synchronous for the caller.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "ports/http.h"

class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;
class QWebEngineProfile;

namespace pagloom {

class QtHttp final : public Http {
 public:
  // Cookies the profile's store holds from now on, and those that responses
  // to our requests set, are seen by both sides. Construct it before the
  // profile's first page load: cookies added earlier are not announced.
  // Every request ends after `deadline_ms` of wall time at the latest
  // (kRequestTimeoutMs for the program; tests pass a short one).
  explicit QtHttp(QWebEngineProfile* profile, int deadline_ms = kRequestTimeoutMs);
  ~QtHttp() override;
  QtHttp(const QtHttp&) = delete;
  QtHttp& operator=(const QtHttp&) = delete;

  // Blocks until the reply has finished or the deadline has passed, running
  // the window's events meanwhile (the user's input only during a job; see
  // qt/event_wait.h). At the deadline the
  // transfer is aborted: the response is incomplete and holds the bytes that
  // arrived until then.
  HttpResponse send(const HttpRequest& request) override;

 private:
  // The request to send for `request` to `url`: its headers, the browser's
  // user agent and language, the redirect and cache policies.
  [[nodiscard]] QNetworkRequest network_request(const QUrl& url, const HttpRequest& request) const;

  class SharedCookieJar;

  QString default_user_agent_;
  QByteArray accept_language_;  // the browser's, so that services answer in its language
  int deadline_ms_;
  std::unique_ptr<SharedCookieJar> jar_;  // outlives both managers
  std::unique_ptr<QNetworkAccessManager> manager_;
  std::unique_ptr<QNetworkAccessManager> direct_manager_;  // never through a proxy
};

}  // namespace pagloom
