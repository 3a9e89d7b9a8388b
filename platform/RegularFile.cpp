#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Opened refuse(QString* error, const QString& why, Opened outcome = Opened::refused) {
    if (error)
        *error = why;
    return outcome;
}

Opened special(QString* error, unsigned mode) {
    return refuse(error, notRegular(mode), Opened::notRegular);
}

Opened systemError(QString* error, int code) {
    // A name whose folder part is a file is as missing as one that is not there at all.
    if (code == ENOENT || code == ENOTDIR)
        return Opened::missing;
    return refuse(error, qt_error_string(code));
}

} // namespace

QString notRegular(unsigned mode) {
    const char* kind = "a special file";
    if (S_ISFIFO(mode))
        kind = "a FIFO";
    else if (S_ISSOCK(mode))
        kind = "a socket";
    else if (S_ISDIR(mode))
        kind = "a folder";
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        kind = "a device";
    return QStringLiteral("%1, not a regular file").arg(QLatin1String(kind));
}

Opened open(QFile& file, QString* error, QIODevice::OpenMode extra) {
    const QByteArray name = QFile::encodeName(file.fileName());
    struct stat info {};
    // Looked at before it is opened: opening a device can do something of its own (a terminal
    // may become the controlling one, a tape rewinds), and a socket cannot be opened at all.
    if (::stat(name.constData(), &info) != 0)
        return systemError(error, errno);
    if (!S_ISREG(info.st_mode))
        return special(error, info.st_mode);
    // O_NONBLOCK: should the name have become a FIFO since, the open returns at once all the same.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return systemError(error, errno);
    const int code = ::fstat(fd, &info) != 0 ? errno : 0;
    if (code != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return code != 0 ? systemError(error, code) : special(error, info.st_mode);
    }
    // A regular file ignores the flag; cleared all the same, so that no read ever sees EAGAIN.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Should the file not take it, the descriptor is left to it rather than closed twice.
    if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle))
        return refuse(error, file.errorString());
    return Opened::ok;
}

Opened read(const QString& path, QByteArray* bytes, QString* error, qint64 maxBytes) {
    QFile file(path);
    const Opened opened = open(file, error);
    if (opened != Opened::ok)
        return opened;
    QByteArray content = maxBytes < 0 ? file.readAll() : file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(error, file.errorString());
    if (bytes)
        *bytes = std::move(content);
    return Opened::ok;
}

} // namespace RegularFile
