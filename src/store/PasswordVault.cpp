#include "store/PasswordVault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

const QString PasswordVault::kMarker = QStringLiteral("rwv1:");

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The path as a shell word, for a command the user can paste.
QString shellWord(const QString& path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''"))
           + QLatin1Char('\'');
}

QString userName()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::geteuid());
}

// Reads a key file of exactly the key's size. A key that another user owns or may read is not
// secret any more: it is refused, with the command that mends it. Returns the problem, or an
// empty text; `cutShort` tells a file shorter than a key.
QString readKeyFile(const QString& path, QByteArray& key, bool& cutShort)
{
    cutShort = false;
    const QString unreadable = QStringLiteral("the key file %1 could not be read").arg(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return unreadable;
    QString problem;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = unreadable;
    } else if (st.st_uid != ::geteuid()) {
        problem = QStringLiteral("the key file %1 belongs to another user; to make it yours, "
                                 "run \"sudo chown %2 %3\"")
                      .arg(path, userName(), shellWord(path));
    } else if ((st.st_mode & 077) != 0) {
        problem = QStringLiteral("the key file %1 can be read or changed by other users; to "
                                 "keep it to yourself, run \"chmod 600 %2\"")
                      .arg(path, shellWord(path));
    } else {
        key.resize(int(crypto_secretbox_KEYBYTES) + 1);
        const ssize_t got = ::read(fd, key.data(), size_t(key.size()));
        key.resize(got < 0 ? 0 : int(got));
        cutShort = got >= 0 && key.size() < int(crypto_secretbox_KEYBYTES);
        if (key.size() != int(crypto_secretbox_KEYBYTES))
            problem = unreadable;
    }
    ::close(fd);
    return problem;
}

// Makes a new key file of random bytes, readable only by its owner. Never replaces a file
// that is there: the passwords sealed under it would be lost.
bool createKeyFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    unsigned char key[crypto_secretbox_KEYBYTES];
    randombytes_buf(key, sizeof key);
    const bool written = ::fchmod(fd, 0600) == 0
                         && ::write(fd, key, sizeof key) == ssize_t(sizeof key)
                         && ::fsync(fd) == 0;
    sodium_memzero(key, sizeof key);
    ::close(fd);
    if (!written)
        ::unlink(name.constData());
    return written;
}

} // namespace

PasswordVault::PasswordVault(const ProgramPaths& paths) : keyPath_(paths.keyFile()) {}

bool PasswordVault::isProtected(const QString& stored)
{
    return stored.startsWith(kMarker);
}

bool PasswordVault::isNoPassword(const QString& value)
{
    return value.isEmpty() || value == QStringLiteral(" ");
}

bool PasswordVault::loadKey(bool mayCreate)
{
    if (!key_.isEmpty())
        return true;
    if (!sodiumReady()) {
        problem_ = QStringLiteral("the encryption library could not be started");
        return false;
    }
    if (!QFileInfo::exists(keyPath_) && !mayCreate) {
        problem_ = QStringLiteral("the key file %1 is missing").arg(keyPath_);
        return false;
    }
    if (!QFileInfo::exists(keyPath_)) {
        QDir().mkpath(QFileInfo(keyPath_).absolutePath());
        if (!createKeyFile(keyPath_)) {
            problem_ = QStringLiteral("the key file %1 could not be made").arg(keyPath_);
            return false;
        }
    }
    QByteArray key;
    bool cutShort = false;
    problem_ = readKeyFile(keyPath_, key, cutShort);
    // A key file shorter than a key was cut off while it was being made (the program ended
    // then), so nothing was ever sealed with it: sealing makes it anew.
    if (cutShort && mayCreate && QFile::remove(keyPath_) && createKeyFile(keyPath_))
        problem_ = readKeyFile(keyPath_, key, cutShort);
    if (!problem_.isEmpty())
        return false;
    key_ = key;
    return true;
}

bool PasswordVault::protect(const QString& clear, QString& stored)
{
    stored.clear();
    problem_.clear();
    if (isNoPassword(clear)) {
        stored = clear;
        return true;
    }
    if (!loadKey(true))
        return false;
    const QByteArray plain = clear.toUtf8();
    QByteArray box(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          plain.size(), nonce,
                          reinterpret_cast<const unsigned char*>(key_.constData()));
    stored = kMarker + QString::fromLatin1(box.toBase64());
    return true;
}

bool PasswordVault::reveal(const QString& stored, QString& clear)
{
    clear.clear();
    problem_.clear();
    if (!isProtected(stored)) {
        clear = stored;
        return true;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(kMarker.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& box = decoded.decoded;
    const int overhead = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (!decoded || box.size() < overhead) {
        problem_ = QStringLiteral("the stored value is damaged");
        return false;
    }
    if (!loadKey(false))
        return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray plain(box.size() - overhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   box.size() - int(crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key_.constData()))
        != 0) {
        problem_ = QStringLiteral("it does not open with the key in %1: it was sealed with "
                                  "another key, or it is damaged")
                       .arg(keyPath_);
        return false;
    }
    clear = QString::fromUtf8(plain);
    return true;
}
