/*
 * Drives an AiConversationModel through real HTTP against a server on the loopback interface and
 * checks the rows, flags and request bytes that result. init() builds a fresh server and ApiClient
 * for each case, and the default handler answers with whatever m_answer holds when a request
 * arrives, so a test shapes the reply before it sends. Replies come through the event loop, which
 * is why the tests wait on the row count: row 0 is the greeting, then come the user's prompt and
 * the answer. failureTexts() alone works without a model and feeds hand-made errors straight to
 * AiChatProtocol.
 */
#include "AiChatProtocol.h"
#include "AiConversationModel.h"
#include "ApiClient.h"
#include "ScriptedHttpServer.h"
#include "SilentListener.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
using Response = ScriptedHttpServer::Response;

// A sentence that claims success; failuresAreReportedHonestly() checks that no failure row ever
// shows it.
const QString kOldFixedText = QStringLiteral("Received response from AI engine. Connected and active!");

// Only the port varies between servers. The /api/v1 prefix belongs to the base URL, so a chat
// request arrives at the server as /api/v1/ai/chat.
QUrl apiUrlFor(quint16 port)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port));
}

// A loopback port with nothing listening on it.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. A return of 0 marks failure, and the caller checks
    // for it before building a URL.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    // Read before close(), because a QTcpServer that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
} // namespace

// The assistant's conversation against a scripted loopback backend: what is
// sent, how replies are read, several requests at once, and what a failure
// looks like.
class AiConversationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsWithTheGreetingOnly();
    void sendsTheUntrimmedPromptInTheFixedBody();
    void blankPromptsDoNothing_data();
    void blankPromptsDoNothing();
    void replyIsReadFromTheAnswer_data();
    void replyIsReadFromTheAnswer();
    void failuresAreReportedHonestly_data();
    void failuresAreReportedHonestly();
    void connectTimeoutIsReportedHonestly();
    void failureTexts_data();
    void failureTexts();
    void idleTimeoutNamesItsReason();
    void severalRequestsInFlightAppendInArrivalOrder();
    void replyAfterTheConversationIsGoneIsDropped();

private:
    // The caller owns the result and must delete it before cleanup() deletes the client it was
    // given.
    AiConversationModel *newModel(ApiClient *client);
    ScriptedHttpServer *m_server = nullptr;
    ApiClient *m_api = nullptr;
    // Copied by the handler at each request, so a change made after init() applies to the requests
    // that arrive later.
    Response m_answer;
};

// Qt Test runs this before every test function and, for those with data, before every row, so no
// answer or recorded request carries over.
void AiConversationTest::init()
{
    m_server = new ScriptedHttpServer(this);
    // The server has to be listening before the client is made, since its port goes into the
    // client's base URL.
    QVERIFY(m_server->start());
    m_answer = ScriptedHttpServer::json(200, "{\"response\":\"hi there\"}");
    m_server->setHandler([this](const ScriptedHttpServer::Request &) { return m_answer; });
    // The null second argument is where an auth client would go. These requests therefore run
    // without a session, which is why a 401 here reads as being signed out.
    m_api = new ApiClient(apiUrlFor(m_server->url().port()), nullptr, this);
}

// The client goes first, so it never outlives the server it talks to. Both also have this object
// as parent, but deleting them here keeps them from piling up over the rows.
void AiConversationTest::cleanup()
{
    delete m_api;
    delete m_server;
}

// The test object is the parent, yet callers may delete the model themselves, since a QObject
// leaves its parent's child list when it is destroyed.
AiConversationModel *AiConversationTest::newModel(ApiClient *client)
{
    auto *model = new AiConversationModel(this);
    model->setApiClient(client);
    // Watches the model's signals and reports any broken model rule, such as a row count that does
    // not match an insertion, as a failure of the running test. Being a child of the model, it
    // goes when the model goes.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    return model;
}

void AiConversationTest::startsWithTheGreetingOnly()
{
    // The unique_ptr also frees the model when a failing check returns early, so it is gone before
    // cleanup() deletes m_api.
    std::unique_ptr<AiConversationModel> model(newModel(m_api));
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex first = model->index(0);
    QCOMPARE(model->data(first, AiConversationModel::RoleRole).toString(), QStringLiteral("assistant"));
    QCOMPARE(model->data(first, AiConversationModel::ContentRole).toString(),
             QStringLiteral("Hello! I am Nuvrel Neural AI. How can I assist your web session today?"));
    QVERIFY(!model->isTyping());
}

// Two forms of one prompt are checked: the row shows it trimmed, while the request carries it with
// its outer spaces and final newline.
void AiConversationTest::sendsTheUntrimmedPromptInTheFixedBody()
{
    std::unique_ptr<AiConversationModel> model(newModel(m_api));
    QSignalSpy typing(model.get(), &AiConversationModel::isTypingChanged);

    QVERIFY(model->sendMessage(QStringLiteral("  Explain \"quotes\" and ünïcode\n ")));
    // The user's entry and the typing flag come at once, before any answer.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->entries().at(1).role, QStringLiteral("user"));
    QCOMPARE(model->entries().at(1).content, QStringLiteral("Explain \"quotes\" and ünïcode"));
    QVERIFY(model->isTyping());

    // The third row is the answer. The wait runs the event loop and ends as soon as the row
    // appears; 20 s is only the upper limit.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, 20000);
    QVERIFY(!model->isTyping());
    // One change to true at sending and one back to false at the answer. A third would mean the
    // flag flickered.
    QCOMPARE(typing.count(), 2);
    QCOMPARE(m_server->requests().size(), 1);
    const ScriptedHttpServer::Request request = m_server->requests().constFirst();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path(), QByteArray("/api/v1/ai/chat"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // Compared byte for byte, so the key order, the compact spacing and the spelling 0.7 all
    // count, not just the JSON's meaning.
    QCOMPARE(request.body,
             QString::fromUtf8("{\"message\":\"  Explain \\\"quotes\\\" and ünïcode\\n \",\"provider\":\"openai\","
                               "\"model\":\"gpt-4o\",\"temperature\":0.7,\"stream\":false}")
                 .toUtf8());
    QCOMPARE(model->entries().at(2).role, QStringLiteral("assistant"));
    QCOMPARE(model->entries().at(2).content, QStringLiteral("hi there"));
    QVERIFY(!model->entries().at(2).isError);
}

void AiConversationTest::blankPromptsDoNothing_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("     ");
    QTest::newRow("tabs and newlines") << QStringLiteral("\t\n \r\n");
}

// Nothing happening cannot be waited for, so a real prompt follows the blank one and the totals
// are checked at the end. A request or row caused by the blank prompt would push the counts to 2
// requests or 3 insertions.
void AiConversationTest::blankPromptsDoNothing()
{
    QFETCH(QString, prompt);
    std::unique_ptr<AiConversationModel> model(newModel(m_api));
    // Attached after the greeting is in place, so the two insertions expected below are the prompt
    // "x" and its answer.
    QSignalSpy rows(model.get(), &QAbstractItemModel::rowsInserted);
    QVERIFY(!model->sendMessage(prompt));
    QVERIFY(!model->isTyping());
    // A real prompt afterwards proves the request would have been seen.
    QVERIFY(model->sendMessage(QStringLiteral("x")));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, 20000);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(rows.count(), 2);
}

// Rows cover which key is used, how values that are not strings become text, what is refused as no
// chat answer, and where long text is cut.
void AiConversationTest::replyIsReadFromTheAnswer_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("isError");

    const QByteArray json = "application/json";
    // Shared by the rows whose body is not taken as a JSON object, whether because of its shape or
    // its content type.
    const QString notAnObject =
        QStringLiteral("Couldn't reach Nuvrel AI: the server's answer could not be read (the answer is not a JSON "
                       "object). Please try again.");
    QTest::newRow("both keys: response wins")
        << json << QByteArray("{\"reply\":\"second\",\"response\":\"first\"}") << QStringLiteral("first") << false;
    QTest::newRow("only reply") << json << QByteArray("{\"reply\":\"from reply\"}") << QStringLiteral("from reply")
                                << false;
    // A null counts as missing, so reading goes on to the reply key. When both are null or absent
    // the text is "Done!", as the next two rows show.
    QTest::newRow("null response, reply set")
        << json << QByteArray("{\"response\":null,\"reply\":\"fallback\"}") << QStringLiteral("fallback") << false;
    QTest::newRow("empty object") << json << QByteArray("{}") << QStringLiteral("Done!") << false;
    QTest::newRow("both null") << json << QByteArray("{\"response\":null,\"reply\":null}") << QStringLiteral("Done!")
                               << false;
    QTest::newRow("integer") << json << QByteArray("{\"response\":42}") << QStringLiteral("42") << false;
    QTest::newRow("negative integer in reply") << json << QByteArray("{\"reply\":-7}") << QStringLiteral("-7") << false;
    QTest::newRow("fraction") << json << QByteArray("{\"response\":3.25}") << QStringLiteral("3.25") << false;
    // 0.1 has no exact binary form; the row requires the short spelling and not a long run of
    // digits.
    QTest::newRow("tenth") << json << QByteArray("{\"response\":0.1}") << QStringLiteral("0.1") << false;
    QTest::newRow("boolean") << json << QByteArray("{\"response\":false}") << QStringLiteral("false") << false;
    // Unlike null, an empty string is a present value: the reply stays empty and the "no" under
    // the other key is not used.
    QTest::newRow("empty text is a reply")
        << json << QByteArray("{\"response\":\"\",\"reply\":\"no\"}") << QString() << false;
    // An object is shown as compact JSON text, without added spaces or line breaks.
    QTest::newRow("object value") << json << QByteArray("{\"response\":{\"a\":1}}") << QStringLiteral("{\"a\":1}")
                                  << false;
    QTest::newRow("markup stays text") << json << QByteArray("{\"response\":\"<b>bold</b>\"}")
                                       << QStringLiteral("<b>bold</b>") << false;

    // Shapes that are no chat answer at all.
    QTest::newRow("array body") << json << QByteArray("[\"response\",\"x\"]") << notAnObject << true;
    // An empty body gets the "not a JSON object" wording, not the "not valid JSON" one that the
    // bare string below gets.
    QTest::newRow("empty JSON body") << json << QByteArray() << notAnObject << true;
    // The body would parse as a chat answer, so this row shows that the content type decides. The
    // row with no content type makes the same point.
    QTest::newRow("plain text body") << QByteArray("text/plain") << QByteArray("{\"response\":\"looks like JSON\"}")
                                     << notAnObject << true;
    QTest::newRow("HTML error page with 200")
        << QByteArray("text/html") << QByteArray("<html><body>Bad gateway</body></html>") << notAnObject << true;
    QTest::newRow("no content type") << QByteArray() << QByteArray("{\"response\":\"x\"}") << notAnObject << true;
    // A top-level string is reported as invalid JSON, while the top-level array above is reported
    // as not being an object.
    QTest::newRow("a bare JSON string")
        << json << QByteArray("\"just text\"")
        << QStringLiteral("Couldn't reach Nuvrel AI: the server's answer could not be read (the body is not valid "
                          "JSON). Please try again.")
        << true;

    // Sizes: what is shown is bounded, and a cut is marked.
    const qsizetype max = AiChatProtocol::kMaxReplyChars;
    // The text goes in unescaped, so rows must not pass quotes, backslashes or control characters.
    // The stated return type turns the concatenation into a real QByteArray before the temporaries
    // it is built from are gone.
    const auto answer = [](const QByteArray &text) -> QByteArray { return "{\"response\":\"" + text + "\"}"; };
    QTest::newRow("exactly the most shown") << json << answer(QByteArray(max, 'a')) << QString(max, u'a') << false;
    // The ellipsis is added after the limit and does not count towards it: max + 1 characters in
    // give max characters plus the mark.
    QTest::newRow("one over: cut and marked")
        << json << answer(QByteArray(max + 1, 'a')) << QString(max, u'a') + QChar(0x2026) << false;
    QTest::newRow("500 KB in one word") << json << answer(QByteArray(500 * 1024, 'w'))
                                        << QString(max, u'w') + QChar(0x2026) << false;
    // Each pass adds 6 bytes, for example "word3 ", so the loop ends after 349526 passes with
    // 2097156 bytes, just over 2 MiB.
    QByteArray words;
    for (int i = 0; words.size() < 2 * 1024 * 1024; ++i)
        words += "word" + QByteArray::number(i % 10) + ' ';
    // The words are plain ASCII, so cutting the byte array at max gives the same text as cutting
    // the decoded string at max UTF-16 units.
    QTest::newRow("2 MB of words") << json << answer(words) << QString::fromLatin1(words.left(max)) + QChar(0x2026)
                                   << false;
    // A pair of UTF-16 units (an emoji) across the cut is not split.
    const QByteArray emoji = "\xF0\x9F\x98\x80";
    // The emoji takes units max - 1 and max, counted from 0. A cut at max would keep its first
    // half alone, so the cut moves back by one and max - 1 letters remain before the mark.
    QTest::newRow("emoji across the cut")
        << json << answer(QByteArray(max - 1, 'e') + emoji + "tail") << QString(max - 1, u'e') + QChar(0x2026) << false;
}

void AiConversationTest::replyIsReadFromTheAnswer()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, reply);
    QFETCH(bool, isError);

    m_answer = ScriptedHttpServer::json(200, body);
    // Set after json(), because that assignment replaces the whole answer and would overwrite a
    // type set earlier.
    m_answer.contentType = contentType;
    std::unique_ptr<AiConversationModel> model(newModel(m_api));
    QVERIFY(model->sendMessage(QStringLiteral("question")));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, 20000);
    const QString shown = model->entries().at(2).content;
    // QCOMPARE returns from the test on a mismatch, so different sizes are reported as two
    // numbers. Texts of equal size go on to the full comparison.
    if (shown != reply) // a long text's difference is hard to read; its size says more
        QCOMPARE(shown.size(), reply.size());
    QCOMPARE(shown, reply);
    QCOMPARE(model->entries().at(2).isError, isError);
    QVERIFY(!model->isTyping());
}

// Each row pairs a status with the complete sentence shown. 401 and 429 have wording of their own,
// while the 404 and 5xx rows share one pattern around the number.
void AiConversationTest::failuresAreReportedHonestly_data()
{
    QTest::addColumn<int>("status"); // 0: nothing listens on the port
    QTest::addColumn<QString>("text");

    QTest::newRow("no connection") << 0
                                   << QStringLiteral("Couldn't reach Nuvrel AI: there is no connection to the server. "
                                                     "Check your connection and try again.");
    QTest::newRow("401 not cured: signed out")
        << 401 << QStringLiteral("Couldn't reach Nuvrel AI: you are signed out. Please sign in again.");
    QTest::newRow("500") << 500
                         << QStringLiteral("Couldn't reach Nuvrel AI: the server answered 500. Please try again.");
    QTest::newRow("503") << 503
                         << QStringLiteral("Couldn't reach Nuvrel AI: the server answered 503. Please try again.");
    QTest::newRow("502 from the model upstream")
        << 502 << QStringLiteral("Couldn't reach Nuvrel AI: the server answered 502. Please try again.");
    QTest::newRow("404") << 404
                         << QStringLiteral("Couldn't reach Nuvrel AI: the server answered 404. Please try again.");
    QTest::newRow("429") << 429
                         << QStringLiteral("Couldn't reach Nuvrel AI: too many requests (the server answered 429). "
                                           "Please wait a moment and try again.");
}

// The failure must arrive as a normal assistant row flagged as an error, with the typing flag
// cleared, so the user is not left waiting.
void AiConversationTest::failuresAreReportedHonestly()
{
    QFETCH(int, status);
    QFETCH(QString, text);

    // Declared before the model so that it is destroyed after it; the model keeps using this
    // client until its own end.
    std::unique_ptr<ApiClient> closed;
    ApiClient *client = m_api;
    if (status == 0) {
        const quint16 port = closedPort();
        QVERIFY(port != 0);
        closed = std::make_unique<ApiClient>(apiUrlFor(port), nullptr);
        client = closed.get();
    } else {
        // The body holds a well-formed reply on purpose: with a failing status, none of it may
        // reach the conversation.
        m_answer = ScriptedHttpServer::json(status, "{\"response\":\"must not be shown\",\"message\":\"failed\"}");
    }
    std::unique_ptr<AiConversationModel> model(newModel(client));
    QVERIFY(model->sendMessage(QStringLiteral("hello")));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, 20000);
    const AiConversationModel::Entry entry = model->entries().at(2);
    QCOMPARE(entry.role, QStringLiteral("assistant"));
    QCOMPARE(entry.content, text);
    QVERIFY(entry.isError);
    QVERIFY(entry.content != kOldFixedText);
    QVERIFY(!model->isTyping());
    // Views read the flag through the role, so it is checked there as well as in the entry.
    QCOMPARE(model->data(model->index(2), AiConversationModel::IsErrorRole).toBool(), true);
}

// The client's own limit must end the attempt, because a port that never accepts gives neither a
// refusal nor an answer.
void AiConversationTest::connectTimeoutIsReportedHonestly()
{
    SilentListener silent;
    // Some systems may not allow such a port to be set up; the case is then skipped, not failed.
    if (!silent.isValid())
        QSKIP("cannot make a loopback port that never accepts");
    // A client of its own keeps the short time-out away from m_api. It is declared before the
    // model and so outlives it.
    ApiClient client(apiUrlFor(silent.port()), nullptr);
    client.setConnectTimeout(500);
    std::unique_ptr<AiConversationModel> model(newModel(&client));
    QVERIFY(model->sendMessage(QStringLiteral("hello")));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, 20000);
    QCOMPARE(
        model->entries().at(2).content,
        QStringLiteral("Couldn't reach Nuvrel AI: the connection timed out. Check your connection and try again."));
    QVERIFY(model->entries().at(2).isError);
}

// Covers errors that are slow or awkward to cause over a socket, such as a 180 s deadline. The
// kind travels as an int and is cast back in failureTexts().
void AiConversationTest::failureTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sessionHeld");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    using Kind = ApiError::Kind;
    QTest::newRow("401 once signed out") << int(Kind::BadStatus) << 401 << false << QString()
                                         << QStringLiteral(
                                                "Couldn't reach Nuvrel AI: you are signed out. Please sign in again.");
    // Same status as the row above; only sessionHeld differs, and it switches the advice from
    // signing in again to trying again first.
    QTest::newRow("401 while still signed in")
        << int(Kind::BadStatus) << 401 << true << QString()
        << QStringLiteral("Couldn't reach Nuvrel AI: the server did not accept your session (it answered 401). "
                          "Please try again; if it keeps happening, sign out and in again.");
    QTest::newRow("idle time-out")
        << int(Kind::IdleTimeout) << 0 << true << QStringLiteral("the server sent nothing for 75 s")
        << QStringLiteral("Couldn't reach Nuvrel AI: the server stopped answering (the server sent nothing for 75 s). "
                          "Please try again.");
    QTest::newRow("overall deadline")
        << int(Kind::Deadline) << 0 << true << QStringLiteral("the answer took longer than 180 s")
        << QStringLiteral("Couldn't reach Nuvrel AI: the answer did not end in time (the answer took longer than "
                          "180 s). Please try again.");
    // 8388608 bytes is 8 MiB. As in the two time-out rows, the error's message is put in brackets
    // inside the sentence.
    QTest::newRow("too large")
        << int(Kind::BadResponse) << 0 << true << QStringLiteral("response larger than 8388608 bytes")
        << QStringLiteral("Couldn't reach Nuvrel AI: the server's answer could not be read (response larger than "
                          "8388608 bytes). Please try again.");
}

// Every kind of failure names its reason: none leaves the sentence empty.
void AiConversationTest::failureTexts()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(bool, sessionHeld);
    QFETCH(QString, message);
    QFETCH(QString, text);
    ApiError error;
    error.kind = ApiError::Kind(kind);
    error.message = message;
    error.sessionHeld = sessionHeld;
    // Status 0 stands for an error without any HTTP answer, so the response stays unset.
    if (status) {
        ApiResponse response;
        response.statusCode = status;
        error.response = response;
    }
    QCOMPARE(AiChatProtocol::failureText(error), text);
    // An empty reason would leave a full stop right after the colon, as in "Nuvrel AI: .".
    QVERIFY(!AiChatProtocol::failureText(error).contains(QStringLiteral(": .")));
}

// The server takes the request and then stays silent, so the idle limit must fire and not the
// connect one. The limit of 300 shows up in the text as 0.3 s, which proves that the set value is
// the one reported.
void AiConversationTest::idleTimeoutNamesItsReason()
{
    m_answer.delayMs = ScriptedHttpServer::kHold;
    m_api->setIdleTimeout(300);
    std::unique_ptr<AiConversationModel> model(newModel(m_api));
    QVERIFY(model->sendMessage(QStringLiteral("hello")));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, 20000);
    QCOMPARE(model->entries().at(2).content,
             QStringLiteral("Couldn't reach Nuvrel AI: the server stopped answering (the server sent nothing for "
                            "0.3 s). Please try again."));
    QVERIFY(model->entries().at(2).isError);
    QVERIFY(!model->isTyping());
}

// Answers are appended when they arrive, not next to their prompts, and the typing flag stays on
// until the last open request has ended.
void AiConversationTest::severalRequestsInFlightAppendInArrivalOrder()
{
    // The first prompt's answer is held back until the second has come.
    m_server->setHandler([](const ScriptedHttpServer::Request &request) {
        const QString message = request.json().value(QStringLiteral("message")).toString();
        // Echoing the prompt in the reply lets the checks below tell which answer belongs to which
        // prompt.
        Response answer =
            ScriptedHttpServer::json(200, QStringLiteral("{\"response\":\"re: %1\"}").arg(message).toUtf8());
        if (message == QStringLiteral("first"))
            answer.delayMs = ScriptedHttpServer::kHold;
        return answer;
    });
    std::unique_ptr<AiConversationModel> model(newModel(m_api));
    QVERIFY(model->sendMessage(QStringLiteral("first")));
    // Waits until the server really holds the first request. Without this, the second could
    // overtake it and the order would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 1, 20000);
    QVERIFY(model->sendMessage(QStringLiteral("second")));
    // The greeting and two prompts: a second prompt is accepted while the first is still open.
    QCOMPARE(model->rowCount(), 3);
    QVERIFY(model->isTyping());

    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 4, 20000);
    QCOMPARE(model->entries().at(3).content, QStringLiteral("re: second"));
    // The first prompt still waits for its answer.
    QVERIFY(model->isTyping());

    // The returned count confirms that exactly one answer was waiting, the one to "first".
    QCOMPARE(m_server->releaseHeld(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 5, 20000);
    QVERIFY(!model->isTyping());
    QStringList contents;
    for (const auto &entry : model->entries())
        contents.append(entry.role + QLatin1Char(':') + entry.content);
    // mid(1) leaves out the greeting. The two answers stand in the opposite order to their
    // prompts.
    QCOMPARE(contents.mid(1),
             (QStringList{QStringLiteral("user:first"), QStringLiteral("user:second"),
                          QStringLiteral("assistant:re: second"), QStringLiteral("assistant:re: first")}));
}

// Deletes a model while its request is open, then lets the answer go. Neither a crash nor a stray
// row may follow, although both models share one ApiClient.
void AiConversationTest::replyAfterTheConversationIsGoneIsDropped()
{
    m_answer.delayMs = ScriptedHttpServer::kHold;
    // A plain pointer, since the model has to be deleted in the middle of the test.
    auto *closedDrawer = newModel(m_api);
    QVERIFY(closedDrawer->sendMessage(QStringLiteral("to a drawer that closes")));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 1, 20000);
    delete closedDrawer;

    // A drawer opened again starts from the greeting; the old answer, sent
    // now, reaches nobody and the new conversation stays as it is.
    std::unique_ptr<AiConversationModel> reopened(newModel(m_api));
    QCOMPARE(m_server->releaseHeld(), 1);
    // Switches holding off for the next request, which would otherwise never be answered.
    m_answer.delayMs = 0;
    QVERIFY(reopened->sendMessage(QStringLiteral("fresh")));
    QTRY_COMPARE_WITH_TIMEOUT(reopened->rowCount(), 3, 20000);
    QTest::qWait(50); // lets any stray continuation run, which must not touch the new model
    QCOMPARE(reopened->rowCount(), 3);
    QCOMPARE(reopened->entries().at(1).content, QStringLiteral("fresh"));
}

// Supplies a main() with a QCoreApplication, which gives the event loop that sockets and timers
// need without requiring a display.
QTEST_GUILESS_MAIN(AiConversationTest)
#include "tst_aiconversation.moc"
