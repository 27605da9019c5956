#pragma once
// An embedded browser view (web, webad) on Qt WebEngine. Both views share one
// profile that keeps nothing on disk. Pages can open only web addresses, and only
// in the user's own browser; their dialogs are swallowed so a page cannot stop
// the program.

#include "mainwindow/MainWindowPorts.h"
#include "words/WordPorts.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <optional>
#include <string>

class QWebEngineProfile;

namespace lexora {

// The profile both views share; created on first use, owned by `owner`.
QWebEngineProfile* SharedBrowserProfile(QObject* owner);

using DocumentCompleteHandler = std::function<void(const std::string& address, const std::optional<std::string>& body)>;

class ServicePage final : public QWebEnginePage {
public:
    ServicePage(QWebEngineProfile* profile, WebAddressOpener& browser, QObject* parent);

    // Called once for each document of the view that has finished loading,
    // frames included (a frame before the page that holds it), with the body's
    // HTML serialised with simple attribute values unquoted; no body gives nullopt.
    void SetDocumentCompleteHandler(DocumentCompleteHandler handler);
    // Loads `url` for the program. A discarded page is woken first and loads `url`
    // once it has restored its last document: started before, the restore would
    // cancel it.
    void Open(const QUrl& url);
    // A discarded page that wakes (its view shown again, or for Open) restores its
    // last document without reporting it: that was reported when it first loaded.
    bool IsWaking() const { return quiet_ || afterWake_.has_value(); }
    // The address of the document that completed last, and how many have.
    const std::string& LastCompleted() const { return lastCompleted_; }
    int CompletedCount() const { return completed_; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }

private:
    void OpenOutside(const QUrl& url);

    WebAddressOpener& browser_;
    DocumentCompleteHandler documentComplete_;
    QString token_;
    std::string lastCompleted_;
    int completed_ = 0;
    bool discarded_ = false;
    bool quiet_ = false;              // restoring after a discard
    std::optional<QUrl> afterWake_;  // what Open asked for meanwhile
    qint64 lastOutsideOpen_ = 0;
};

class WebBrowserView final : public QWebEngineView, public BrowserView {
public:
    WebBrowserView(QWebEngineProfile* profile, WebAddressOpener& browser, QWidget* parent);

    void Navigate(const std::string& url) override;
    ServicePage& Page() { return *page_; }
    // The address of the current top-level document.
    std::string Address() const;

private:
    ServicePage* page_;
};

}  // namespace lexora
