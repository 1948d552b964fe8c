#include "import/html/html_page_p.h"

#include "foundation/logger.h"
#include "import/html/html_rendering_setup.h"

#include <QBuffer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

namespace qd {

namespace {

// What local HTML may reach: its own file and addresses that need no network.
bool isOfflineFor(const QUrl& url, const QUrl& mainUrl) {
  static const QStringList kOffline{QString::fromLatin1(kContentIdScheme), QStringLiteral("data"),
                                    QStringLiteral("blob"), QStringLiteral("about")};
  return url == mainUrl || kOffline.contains(url.scheme());
}

// Sees every request of the page. Local HTML reaches only its own file and what needs no
// network, so a tracking picture in a mail is never fetched; any request after the main
// document's own shows that the document has arrived.
class RequestGate : public QWebEngineUrlRequestInterceptor {
 public:
  RequestGate(const HTMLPageRequest& request, std::shared_ptr<HTMLRenderState> state, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), mainUrl_(request.url), local_(request.local), state_(std::move(state)) {}

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
      std::lock_guard lock(state_->mutex);
      state_->documentArrived = true;
    }
    if (!local_ || isOfflineFor(url, mainUrl_)) return;
    LumoLogger::log().trace(QStringLiteral("ProcessHTML: blocked %1").arg(url.toDisplayString()));
    info.block(true);
  }

 private:
  const QUrl mainUrl_;
  const bool local_;
  const std::shared_ptr<HTMLRenderState> state_;
};

// Serves "cid:" addresses from the resources of the conversion.
class ContentIdHandler : public QWebEngineUrlSchemeHandler {
 public:
  ContentIdHandler(QHash<QString, HTMLResource> resources, QObject* parent)
      : QWebEngineUrlSchemeHandler(parent), resources_(std::move(resources)) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const auto found = resources_.constFind(job->requestUrl().path(QUrl::FullyDecoded));
    if (found == resources_.constEnd()) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(found->data);
    job->reply(found->mimeType, buffer);
  }

 private:
  const QHash<QString, HTMLResource> resources_;
};

// Local HTML stays where it is: a refresh or a link to elsewhere never starts, so the page
// printed is the one loaded.
class GuardedPage : public QWebEnginePage {
 public:
  GuardedPage(const HTMLPageRequest& request, QWebEngineProfile* profile)
      : QWebEnginePage(profile), mainUrl_(request.url), local_(request.local) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (!local_ || isOfflineFor(url, mainUrl_)) return true;
    LumoLogger::log().trace(QStringLiteral("ProcessHTML: no navigation to %1").arg(url.toDisplayString()));
    return false;
  }

 private:
  const QUrl mainUrl_;
  const bool local_;
};

QString failureOf(const QWebEngineLoadingInfo& info) {
  if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
    return QStringLiteral("The address answered with HTTP status %1").arg(info.errorCode());
  return QStringLiteral("The page could not be loaded (%1)").arg(info.errorString());
}

}  // namespace

HTMLPage::HTMLPage(HTMLPageRequest request, std::shared_ptr<HTMLRenderState> state)
    : state_(std::move(state)), layout_(request.layout) {
  // A profile without a storage name keeps nothing on disk: no cookies, cache or history.
  profile_ = new QWebEngineProfile(this);
  // One load per profile: a cache would only hold memory.
  profile_->setHttpCacheType(QWebEngineProfile::NoCache);
  profile_->setUrlRequestInterceptor(new RequestGate(request, state_, profile_));
  profile_->installUrlSchemeHandler(kContentIdScheme, new ContentIdHandler(std::move(request.resources), profile_));
  page_ = new GuardedPage(request, profile_);
  QWebEngineSettings* settings = page_->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setFontSize(QWebEngineSettings::DefaultFontSize, 16);
  settings->setFontSize(QWebEngineSettings::DefaultFixedFontSize, 14);
  settings->setDefaultTextEncoding(QStringLiteral("utf-8"));
  connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        loadEnded(QString());
        break;
      case QWebEngineLoadingInfo::LoadFailedStatus:
        LumoLogger::log().warn(QStringLiteral("didFailLoadWithError %1 %2").arg(info.errorCode()).arg(info.errorString()));
        loadEnded(failureOf(info));
        break;
      case QWebEngineLoadingInfo::LoadStoppedStatus:
        loadEnded(QStringLiteral("The page could not be loaded (stopped)"));
        break;
      case QWebEngineLoadingInfo::LoadStartedStatus:
        break;
    }
  });
  page_->load(request.url);
}

HTMLPage::~HTMLPage() {
  delete page_;
  delete profile_;
}

void HTMLPage::loadEnded(const QString& failure) {
  std::lock_guard lock(state_->mutex);
  // Only the first end counts: a later navigation of the page is no load of this conversion.
  if (state_->loadEnded) return;
  state_->loadEnded = true;
  state_->documentArrived = state_->documentArrived || failure.isEmpty();
  state_->loadFailure = failure;
  state_->changed.notify_all();
}

void HTMLPage::print() {
  page_->printToPdf(
      [state = state_](const QByteArray& pdf) {
        std::lock_guard lock(state->mutex);
        state->printed = true;
        state->pdf = pdf;
        state->changed.notify_all();
      },
      layout_);
}

}  // namespace qd
