#pragma once

#include <QList>
#include <QString>

namespace nuvrela::test {

// Finds the places in a QML file where text that may come from a page, a server
// or the user could be drawn as markup: a Text, Label, TextEdit or TextArea whose
// text is not a fixed string and that does not say textFormat: Text.PlainText,
// and a ToolTip.text that is not a fixed string (the style's tool tip draws rich text).
class QmlPlainTextCheck
{
public:
    struct Finding
    {
        int line = 0;
        QString element;
        QString reason;
    };

    static QList<Finding> check(const QString &qml);
};

} // namespace nuvrela::test
