// Keeps every text the interface draws from pages, servers or the user plain:
// a page title such as <img src=...> must never be drawn as markup (which would
// also fetch the image outside the web profile).
#include "QmlPlainTextCheck.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

using nuvrela::test::QmlPlainTextCheck;

// One checker serves both tests: the first pins its verdicts on small snippets, the second applies
// it to the QML sources. A failing snippet row therefore also puts the result of the tree walk in
// doubt.
class TestQmlPlainText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkerJudgesSnippets_data()
    {
        // A row pairs a snippet with its number of findings. The first binds text to tab.title
        // without a textFormat and gives 1; the next adds Text.PlainText and gives 0.
        QTest::addColumn<QString>("qml");
        QTest::addColumn<int>("findings");
        QTest::newRow("bound title, default format") << u"Item {\n Text {\n  text: tab.title\n }\n}"_qs << 1;
        QTest::newRow("bound title, plain") << u"Text { text: tab.title; textFormat: Text.PlainText }"_qs << 0;
        QTest::newRow("plain set on the next line")
            << u"Text {\n    text: root.url\n    elide: Text.ElideRight\n    textFormat: Text.PlainText\n}"_qs << 0;
        QTest::newRow("fixed string") << u"Text { text: \"New Tab\" }"_qs << 0;
        QTest::newRow("fixed string through qsTr") << u"Label { text: qsTr(\"Open New Tab\") }"_qs << 0;
        // A literal passes because its content is fixed in the source; joining tab.title to it
        // brings in outside text, so the count rises from 0 to 1.
        QTest::newRow("string built from a title") << u"Text { text: \"Tab: \" + tab.title }"_qs << 1;
        QTest::newRow("styled text") << u"Text { text: reply; textFormat: Text.StyledText }"_qs << 1;
        // The format counts for the element that sets it. The child's PlainText does not cover the
        // Label's message, which leaves one finding.
        QTest::newRow("plain only on a child")
            << u"Label {\n text: message\n Text { text: \"x\"; textFormat: Text.PlainText }\n}"_qs << 1;
        QTest::newRow("text from a script block")
            << u"Text {\n text: {\n  return page.title;\n }\n textFormat: Text.PlainText\n}"_qs << 0;
        QTest::newRow("no text here, set from script") << u"Text { id: t }"_qs << 1;
        QTest::newRow("text edit") << u"TextEdit { text: reply }"_qs << 1;
        QTest::newRow("names that only end in Text") << u"GlowText { text: tab.title }\nMyText { text: x }"_qs << 0;
        QTest::newRow("in comments and strings")
            << u"// Text { text: x }\nItem { property string s: \"Text { text: y }\" }"_qs << 0;
        QTest::newRow("tool tip with a fixed text") << u"Item { ToolTip.text: \"New Tab (Ctrl+T)\" }"_qs << 0;
        QTest::newRow("tool tip with a title") << u"Item { ToolTip.text: tab.title }"_qs << 1;
    }

    void checkerJudgesSnippets()
    {
        QFETCH(QString, qml);
        QFETCH(int, findings);
        const auto found = QmlPlainTextCheck::check(qml);
        QString text;
        // Joins the findings so that a wrong count shows which lines were reported and why.
        for (const auto &finding : found)
            text += QString::number(finding.line) + u": "_qs + finding.reason + u"; "_qs;
        QVERIFY2(found.size() == findings, qPrintable(text));
    }

    void everyQmlFileDrawsOutsideTextPlainly()
    {
        // Problems are collected over the whole walk, so one run lists them together.
        QStringList problems;
        int files = 0;
        QDirIterator it(QStringLiteral(NUVRELA_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++files;
            // Cuts the source root and the slash after it: with root /src/app (8 characters),
            // mid(9) turns /src/app/ui/Tab.qml into ui/Tab.qml.
            for (const auto &finding : QmlPlainTextCheck::check(QString::fromUtf8(file.readAll())))
                problems.append(path.mid(qsizetype(qstrlen(NUVRELA_SOURCE_DIR)) + 1) + u":"_qs +
                                QString::number(finding.line) + u" "_qs + finding.element + u": "_qs + finding.reason);
        }
        // A wrong source folder would yield no problems and pass, so at least 11 files must have
        // been read.
        QVERIFY2(files > 10, "the QML sources were not found");
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_qs + problems.join(u"\n"_qs)));
    }
};

QTEST_GUILESS_MAIN(TestQmlPlainText)
#include "tst_qmlplaintext.moc"
