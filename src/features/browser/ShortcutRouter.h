#pragma once

#include "ShortcutTable.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

class BrowserShellController;

// Delivers the browser's keyboard shortcuts. It watches the keys the
// application hands to the window that shows `scope`, before any item in it
// sees them: a web view's render widget takes every key it is given, and a
// page could otherwise keep the browser's own keys for itself. ShortcutTable
// says what a key means where the focus is; the first of those actions that
// applies to the shell is run, and only then is the key taken.
class ShortcutRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(nuvrela::BrowserShellController *shell READ shell WRITE setShell NOTIFY shellChanged)

public:
    explicit ShortcutRouter(QObject *parent = nullptr);
    ~ShortcutRouter() override;

    QQuickItem *scope() const;
    void setScope(QQuickItem *scope);
    BrowserShellController *shell() const;
    void setShell(BrowserShellController *shell);

    // Where the focus is when `focused` has it: the place named by the
    // `shortcutPlace` property of the item or of its nearest visible ancestor
    // that has one; the page when none has.
    static ShortcutTable::FocusPlace placeOf(const QQuickItem *focused);

    // Runs a shortcut's action on the shell. Returns whether it applied, and
    // so took the key: stopping needs a page that is loading, closing the
    // find bar or the tab overview needs it shown. Actions that move the
    // focus or search the page are asked of the screen through the signals
    // below.
    bool run(ShortcutTable::Action action);

Q_SIGNALS:
    void scopeChanged();
    void shellChanged();
    // The address bar takes the focus and selects its text.
    void focusAddressBarRequested();
    // The find bar takes the focus and selects what it searched for last.
    void findRequested();
    // The next or the previous match of the find bar's text.
    void findAgainRequested(bool backwards);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickItem> m_scope;
    QPointer<BrowserShellController> m_shell;
    // Keys whose press ran an action: their release is not passed on either,
    // so nothing sees half of a key stroke it never got.
    QSet<int> m_taken;
};

} // namespace nuvrela
