#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The home search bar's engine choice and its submit rule: the text is
// handed on trimmed with the engine's name, and text of white space only is
// not handed on at all.
class HomeSearchBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList engines READ engines CONSTANT)
    Q_PROPERTY(QString selectedEngine READ selectedEngine WRITE setSelectedEngine NOTIFY selectedEngineChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY selectedEngineChanged)
    Q_PROPERTY(QString engineIcon READ engineIcon NOTIFY selectedEngineChanged)
    // The assistant's engine is drawn in the accent colour.
    Q_PROPERTY(bool aiSelected READ aiSelected NOTIFY selectedEngineChanged)

public:
    explicit HomeSearchBarState(QObject *parent = nullptr);

    static QStringList engines();
    Q_INVOKABLE static QString iconFor(const QString &engine);
    Q_INVOKABLE static QString placeholderFor(const QString &engine);
    Q_INVOKABLE static bool isAiEngine(const QString &engine);

    QString selectedEngine() const { return m_selectedEngine; }
    // A name that is not one of the engines is ignored.
    void setSelectedEngine(const QString &engine);
    QString placeholder() const { return placeholderFor(m_selectedEngine); }
    QString engineIcon() const { return iconFor(m_selectedEngine); }
    bool aiSelected() const { return isAiEngine(m_selectedEngine); }

    // Hands the trimmed text and the engine to submitted(); false, and
    // nothing handed on, when only white space is left.
    Q_INVOKABLE bool submit(const QString &text);

Q_SIGNALS:
    void selectedEngineChanged();
    void submitted(const QString &text, const QString &engine);

private:
    QString m_selectedEngine = QStringLiteral("Google");
};

} // namespace nuvrela
