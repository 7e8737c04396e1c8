#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// Keeps the keyboard inside its parent item while active, as a modal dialog
// needs: on activation the focus moves to the parent's first control, Tab
// and Shift+Tab go round the parent's controls only, and on deactivation
// the focus goes back to the item that had it before. Pointer input is left
// alone: a click elsewhere still focuses what it lands on, and the next Tab
// comes back into the dialog. A web page inside the dialog keeps Tab for its
// own fields; when Tab leads past its last one, the page hands the focus on
// and the trap brings it round to the dialog's other end.
class FocusTrap : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit FocusTrap(QQuickItem *parent = nullptr);
    ~FocusTrap() override;

    bool isActive() const { return m_active; }
    void setActive(bool active);

    // The first and last controls Tab reaches inside the parent; null when
    // there are none.
    Q_INVOKABLE QQuickItem *firstControl() const;
    Q_INVOKABLE QQuickItem *lastControl() const;

Q_SIGNALS:
    void activeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool contains(const QQuickItem *item) const;
    void watch(QQuickWindow *window);
    void enter();
    void leave();
    void onFocusMoved();
    void bringBack(bool backward);

    enum class Carried { None, Forward, Backward };

    bool m_active = false;
    // A Tab left to a web page, which may hand the focus on by itself later.
    Carried m_carried = Carried::None;
    QPointer<QQuickWindow> m_window;
    // Where the focus was before the trap took it.
    QPointer<QQuickItem> m_returnTo;
};

} // namespace nuvrela
