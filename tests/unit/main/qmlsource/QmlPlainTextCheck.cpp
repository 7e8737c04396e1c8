/*
 * Scans QML source as text, without a QML parser, for places where changing text could be drawn as
 * markup. The source is first turned into two copies of the same length: one with comments and
 * string contents blanked, for finding elements, braces and value ends, and one with only comments
 * blanked, for reading the values. Because no character is added or removed, an offset found in
 * one copy is valid in the other and in the source, from which line numbers are counted.
 */
#include "QmlPlainTextCheck.h"

#include <QRegularExpression>

namespace nuvrela::test {

namespace {

// Blanks comments and the insides of string literals with spaces, keeping every
// line break, so braces and colons inside them cannot mislead the scan.
QString blankCommentsAndStrings(const QString &text, QString *stringsKept)
{
    // Both results start as full copies and are overwritten one character at a time, which keeps
    // their offsets equal to those of the input.
    QString out = text;
    *stringsKept = text;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')) {
            // Stops on the line break without blanking it; the outer loop then steps over it.
            while (i < n && text.at(i) != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
                (*stringsKept)[i] = QLatin1Char(' ');
                ++i;
            }
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            // An unclosed block comment is blanked to the end of the text, and the check after the
            // loop then has no closing pair to blank.
            while (i < n && !(text.at(i) == QLatin1Char('*') && i + 1 < n && text.at(i + 1) == QLatin1Char('/'))) {
                if (text.at(i) != QLatin1Char('\n')) {
                    out[i] = QLatin1Char(' ');
                    (*stringsKept)[i] = QLatin1Char(' ');
                }
                ++i;
            }
            if (i + 1 < n) {
                out[i] = out[i + 1] = QLatin1Char(' ');
                (*stringsKept)[i] = (*stringsKept)[i + 1] = QLatin1Char(' ');
                ++i;
            }
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            const QChar quote = c;
            // The quotes themselves stay in the blanked text; only what lies between them is
            // cleared.
            ++i;
            while (i < n && text.at(i) != quote) {
                // Blanks the backslash and moves on to the escaped character, so that the \" in
                // "a\"b" does not end the string early.
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n) {
                    out[i] = QLatin1Char(' ');
                    ++i;
                }
                if (text.at(i) != QLatin1Char('\n'))
                    out[i] = QLatin1Char(' ');
                ++i;
            }
        }
    }
    return out;
}

int lineOf(const QString &text, qsizetype at)
{
    // Counts the line breaks before the offset, so the first line is 1.
    return int(text.left(at).count(QLatin1Char('\n'))) + 1;
}

// The index of the brace closing the one at `open`, or -1.
qsizetype closingBrace(const QString &blanked, qsizetype open)
{
    // The brace at `open` raises this to 1, so zero is reached only at its own partner. In "{ { }
    // }" it runs 1, 2, 1, 0. Needs blanked text, as a brace in a string would upset the count.
    int depth = 0;
    for (qsizetype i = open; i < blanked.size(); ++i) {
        if (blanked.at(i) == QLatin1Char('{'))
            ++depth;
        else if (blanked.at(i) == QLatin1Char('}') && --depth == 0)
            return i;
    }
    return -1;
}

// The value of `name:` written directly in the block [open, close] (not inside a
// child object or a nested script block), taken from the text with strings kept.
// Empty when the property is not set there.
QString ownProperty(const QString &blanked, const QString &kept, qsizetype open, qsizetype close, const QString &name)
{
    // The match includes the character before the name and needs a colon after it, so neither
    // "font.text:" nor "textFormat:" is taken for "text:".
    const QRegularExpression pattern(QStringLiteral("(^|[\\s;{])") + QRegularExpression::escape(name) +
                                     QStringLiteral("\\s*:"));
    int depth = 0;
    for (qsizetype i = open; i < close; ++i) {
        const QChar c = blanked.at(i);
        if (c == QLatin1Char('{')) {
            ++depth;
            continue;
        }
        if (c == QLatin1Char('}')) {
            --depth;
            continue;
        }
        // Depth 1 is the element's own block, as the scan starts on its opening brace; deeper text
        // belongs to children or scripts.
        if (depth != 1)
            continue;
        const QRegularExpressionMatch match =
            pattern.match(blanked, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            continue;
        // The value runs to the end of the line, or over a whole { } block.
        qsizetype start = match.capturedEnd();
        // Stays on the property's line: if nothing follows the colon there, the value is empty.
        while (start < close && blanked.at(start).isSpace() && blanked.at(start) != QLatin1Char('\n'))
            ++start;
        qsizetype end = start;
        if (start < close && blanked.at(start) == QLatin1Char('{'))
            end = closingBrace(blanked, start) + 1;
        else
            while (end < close && blanked.at(end) != QLatin1Char('\n') && blanked.at(end) != QLatin1Char(';'))
                ++end;
        // The added space tells a property that is set but has an empty value from one that is not
        // set, which gives an empty string. Callers trim it off.
        return kept.mid(start, end - start).trimmed() + QLatin1Char(' ');
    }
    return QString();
}

// A string that is fixed in the source: a literal, or a literal through qsTr().
bool isFixedString(QString value)
{
    // The pattern is anchored at both ends, so "a" + name or qsTr("%1").arg(name) is not fixed.
    // Backtick strings are not accepted either, since they can hold expressions.
    value = value.trimmed();
    static const QRegularExpression literal(
        QStringLiteral(R"(^(qsTr\(\s*)?("([^"\\]|\\.)*"|'([^'\\]|\\.)*')(\s*\))?$)"));
    const QRegularExpressionMatch match = literal.match(value);
    // The opening qsTr( and the closing parenthesis are each optional in the pattern, so they must
    // be both there or both absent; "a") alone is refused.
    return match.hasMatch() && match.captured(1).isEmpty() == match.captured(5).isEmpty();
}

} // namespace

// Findings come in two runs, first the text elements and then the tool tips, so they are not in
// line order across the whole list.
QList<QmlPlainTextCheck::Finding> QmlPlainTextCheck::check(const QString &qml)
{
    QList<Finding> findings;
    QString kept;
    const QString blanked = blankCommentsAndStrings(qml, &kept);

    static const QRegularExpression element(QStringLiteral(R"((?<![\w.])(Text|Label|TextEdit|TextArea)\s*\{)"));
    for (auto it = element.globalMatch(blanked); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The pattern ends with the opening brace, so the last matched character is where the
        // block starts.
        const qsizetype open = match.capturedEnd() - 1;
        const qsizetype close = closingBrace(blanked, open);
        if (close < 0)
            continue;
        const QString text = ownProperty(blanked, kept, open, close, QStringLiteral("text"));
        const QString format = ownProperty(blanked, kept, open, close, QStringLiteral("textFormat")).trimmed();
        // The whole value must be one of these two names; a conditional expression that may yield
        // PlainText does not count.
        const bool plain = format == QLatin1String("Text.PlainText") || format == QLatin1String("TextEdit.PlainText");
        if (!text.isEmpty() && isFixedString(text))
            continue;
        // An element with no text of its own is reported too, because its text can be assigned
        // from elsewhere.
        if (!plain) {
            findings.append({lineOf(qml, match.capturedStart()), match.captured(1),
                             text.isEmpty() ? QStringLiteral("text set elsewhere, but no textFormat: Text.PlainText")
                                            : QStringLiteral("text: ") + text.trimmed() +
                                                  QStringLiteral(" without textFormat: Text.PlainText")});
        }
    }

    static const QRegularExpression toolTip(QStringLiteral(R"((?<![\w.])ToolTip\.text\s*:)"));
    for (auto it = toolTip.globalMatch(blanked); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        qsizetype end = match.capturedEnd();
        // The end is looked for in the blanked text, so a semicolon or brace inside the tip's
        // string does not cut the value short.
        while (end < blanked.size() && blanked.at(end) != QLatin1Char('\n') && blanked.at(end) != QLatin1Char(';') &&
               blanked.at(end) != QLatin1Char('}'))
            ++end;
        const QString value = kept.mid(match.capturedEnd(), end - match.capturedEnd());
        if (!isFixedString(value))
            findings.append({lineOf(qml, match.capturedStart()), QStringLiteral("ToolTip.text"),
                             QStringLiteral("the tool tip draws rich text; only fixed strings may go there")});
    }
    return findings;
}

} // namespace nuvrela::test
