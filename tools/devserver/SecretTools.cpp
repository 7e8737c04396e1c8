/*
 * Wraps libsodium and Qt hashing for random values, password hashes, token digests and sealed
 * data. Passwords and digests go one way only, while seal() and open() form a pair that derives
 * the same key from the server secret on each call, so nothing secret is kept between calls.
 * Sealed data carries its own nonce and can be opened with the secret alone.
 */
#include "SecretTools.h"

#include <QCryptographicHash>

#include <sodium.h>

namespace nuvrela::devserver {

namespace {
// Derives the secretbox key as a keyed hash of a fixed context string. Changing the context or the
// secret makes everything sealed before unreadable. qMin keeps the hash key within the length
// crypto_generichash() accepts.
QByteArray sealingKey(const QByteArray &serverSecret)
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    static const QByteArray context = QByteArrayLiteral("nuvrela-devserver/refresh-token-seal");
    crypto_generichash(reinterpret_cast<unsigned char *>(key.data()), size_t(key.size()),
                       reinterpret_cast<const unsigned char *>(context.constData()), size_t(context.size()),
                       reinterpret_cast<const unsigned char *>(serverSecret.constData()),
                       size_t(qMin<qsizetype>(serverSecret.size(), crypto_generichash_KEYBYTES_MAX)));
    return key;
}
} // namespace

bool SecretTools::initialise()
{
    // sodium_init() returns 0 the first time, 1 when it already ran and -1 on failure, so a
    // repeated call also succeeds.
    return sodium_init() >= 0;
}

// count must not be negative, since it is cast to size_t for the fill.
QByteArray SecretTools::randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(count));
    return bytes;
}

QString SecretTools::randomToken(int length)
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    token.reserve(length);
    // sizeof counts the closing NUL, so 37 - 1 = 36 and the index runs from 0 to 35.
    // randombytes_uniform() avoids the bias a plain modulo would give.
    for (int i = 0; i < length; ++i)
        token.append(QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]));
    return token;
}

// Returns an empty array when hashing fails, for instance for lack of memory. The result holds its
// own salt and cost settings, so hashing one password twice gives different text.
QByteArray SecretTools::hashPassword(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), size_t(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QByteArray(out);
}

bool SecretTools::verifyPassword(const QString &password, const QByteArray &storedHash)
{
    // An empty hash, such as the one a failed hashPassword() returns, matches no password.
    if (storedHash.isEmpty())
        return false;
    const QByteArray utf8 = password.toUtf8();
    // The cost settings are read from the stored hash, so older hashes still verify after the
    // limits in hashPassword() change.
    return crypto_pwhash_str_verify(storedHash.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

// Unsalted on purpose of lookup: the same token must give the same 64 hex characters each time.
QString SecretTools::digest(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QByteArray SecretTools::seal(const QByteArray &plain, const QByteArray &serverSecret)
{
    const QByteArray key = sealingKey(serverSecret);
    // Layout is nonce, MAC, ciphertext. With a 24-byte nonce and a 16-byte MAC, 10 plain bytes
    // become 50.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // Each call needs a fresh nonce, because reusing one under the same key breaks the encryption.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    return out;
}

// ok must not be null and turns true only after the MAC has been checked. An empty result can be a
// sealed empty value, so callers have to look at ok.
QByteArray SecretTools::open(const QByteArray &sealed, const QByteArray &serverSecret, bool *ok)
{
    *ok = false;
    // Shorter input cannot hold a nonce and a MAC, and would make the sizes below negative.
    if (sealed.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return {};
    const QByteArray key = sealingKey(serverSecret);
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const qsizetype cipherSize = sealed.size() - crypto_secretbox_NONCEBYTES;
    // Reverses the sizes from seal(): 50 sealed bytes leave 26 after the nonce and 10 after the
    // MAC.
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return {};
    *ok = true;
    return plain;
}

} // namespace nuvrela::devserver
