#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// Adapter over one tab's web view item, so the shell's logic can load, go
// back and forward, reload and stop without knowing the engine's types.
// The view is a QML WebEngineView; it is driven through its properties and
// invokable methods so the browser never links the engine itself.
class WebViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY viewChanged)

public:
    explicit WebViewController(QObject *parent = nullptr);
    ~WebViewController() override;

    // How many controllers exist right now. Each lives exactly as long as its
    // tab's web view, so this is the number of live web views; leak checks
    // read it.
    static int liveCount();

    QObject *view() const { return m_view; }
    void setView(QObject *view);

    Q_INVOKABLE void load(const QUrl &url);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void stop();
    // Asks the page whether it may be closed: a page with a leave-page
    // guard asks the user first. The view reports its consent with its
    // close request; a page that is to stay says nothing.
    Q_INVOKABLE void requestClose();
    // Zooms the page one level in (`direction` > 0) or out (< 0), or back
    // to its own size (0).
    Q_INVOKABLE void zoom(int direction);
    // The level one step from `current`: the usual browser levels from 25 %
    // to 500 %; a level between two steps goes to the next one.
    static qreal nextZoom(qreal current, int direction);
    qreal zoomFactor() const;

    // The page's own title; empty when the page has none.
    QString title() const;
    bool canGoBack() const;
    bool canGoForward() const;
    QUrl url() const;

Q_SIGNALS:
    void viewChanged();

private:
    void invoke(const char *method);

    QPointer<QObject> m_view;
};

} // namespace nuvrela
