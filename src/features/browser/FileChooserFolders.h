#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

// Where the browser's file choosers start and what they propose: a page's
// chooser opens in the folder last picked from (the home folder at first),
// saving proposes a file named after the page in the downloads folder.
class FileChooserFolders : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl startFolder READ startFolder NOTIFY startFolderChanged FINAL)
    Q_PROPERTY(QUrl downloadsFolder READ downloadsFolder CONSTANT FINAL)

public:
    explicit FileChooserFolders(const QString &homeFolder, const QString &downloadsFolder, QObject *parent = nullptr);

    // The folders AppServices handed to the QML engine.
    static FileChooserFolders *create(QQmlEngine *, QJSEngine *);
    // The user's home folder, where the first chooser opens.
    static QString homeFolder();

    QUrl startFolder() const;
    QUrl downloadsFolder() const;

    // The user picked `chosen` (files, or a folder to upload): the next
    // chooser starts in the folder that holds them.
    Q_INVOKABLE void remember(const QList<QUrl> &chosen);
    // The local paths of the file URLs among `urls`, as the engine takes them.
    Q_INVOKABLE static QStringList localPaths(const QList<QUrl> &urls);
    // Whether a file or folder is at the local file URL `url`.
    Q_INVOKABLE static bool exists(const QUrl &url);
    // A file in the downloads folder named after `title` with `suffix`
    // ("pdf"), under a name no file there has yet.
    Q_INVOKABLE QUrl suggestedFile(const QString &title, const QString &suffix) const;

Q_SIGNALS:
    void startFolderChanged();

private:
    QString m_home;
    QString m_downloads;
    QString m_last;
};

} // namespace nuvrela
